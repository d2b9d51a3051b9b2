// Judging one number of a list, and the key that names it whatever its form.
//
// IMEI mode: 15 decimal digits are checked with the Luhn digit, 14 are a body
// missing it, 16 are an IMEISV (a valid form without check digit).
//
// MEID mode: 15 hexadecimal characters are checked with the base-16 check
// character (either case), 14 are a body missing it; 18 decimal digits are
// the decimal form (10 digits of manufacturer code up to 4294967295, 8 of
// serial up to 16777215), 19 the decimal form with its decimal Luhn digit.
// A 14- or 15-character number whose 14-character body is made only of
// decimal digits lies in the range reserved for IMEIs: it is reported as
// such, with the decimal Luhn digit that range uses.
//
// Hyphens anywhere in a number are ignored. A character no form of the mode
// accepts is a bad character, whatever the length; otherwise a length no
// form has is a bad length.
#pragma once

#include <cstdint>
#include <string_view>

#include "numbrook/check_digit.h"

namespace numbrook {

enum class Verdict : std::uint8_t {
    Ok,
    Imeisv,        // IMEI mode: 16 digits
    Decimal,       // MEID mode: the 18-digit decimal form
    WrongCheck,    // detail: the right check character
    MissingCheck,  // detail: the check character the body needs
    BadLength,     // detail: the length without hyphens
    BadCharacter,  // detail: 1-based byte position of the first bad character
    OutOfRange,    // detail: which part of the decimal form
    ImeiRange,     // MEID mode, decimal digits only; detail: the decimal Luhn digit
    Duplicate,     // set by the duplicate table, never by classifyNumber
};
inline constexpr int kVerdictCount = 10;

// The name of a verdict in CSV output: "ok", "imeisv", "wrong-check", ...
[[nodiscard]] std::string_view verdictName(Verdict verdict);

// Ok, Imeisv and Decimal: the number is valid as it stands.
[[nodiscard]] constexpr bool isAccepted(Verdict verdict) {
    return verdict == Verdict::Ok || verdict == Verdict::Imeisv || verdict == Verdict::Decimal;
}

enum class DecimalPart : std::uint8_t { Manufacturer, Serial };

struct NumberVerdict {
    Verdict verdict = Verdict::Ok;
    // WrongCheck, MissingCheck, ImeiRange: the check character expected.
    char check = '\0';
    // OutOfRange: the part beyond its limit.
    DecimalPart part = DecimalPart::Manufacturer;
    // Whether `key` names the number: for Ok, Imeisv, Decimal and
    // MissingCheck, the verdicts that leave no doubt which number is meant.
    bool hasKey = false;
    // BadLength: the length without hyphens; BadCharacter: the position.
    std::uint64_t detail = 0;
    // The number's identity, the same for each of its forms and below 2^56:
    // IMEI mode, the 14-digit body as an integer (an IMEISV is the IMEI of
    // its body: the software version does not make another device); MEID
    // mode, the 56-bit MEID, manufacturer code in the high 32 bits and
    // serial in the low 24 (the hexadecimal digits read as one integer).
    std::uint64_t key = 0;
};

// Judges `text` (one token of a list). For a token cut by the list reader,
// `cutBytes` and `cutHyphens` give the length of the part left out; a bad
// character in that part goes unseen, the length tells against it anyway.
[[nodiscard]] NumberVerdict classifyNumber(std::string_view text, Mode mode,
                                           std::uint64_t cutBytes = 0,
                                           std::uint64_t cutHyphens = 0);

// The decimal Luhn digit of `digits` (values 0 to 9), positions counted
// from the left, the even ones doubled (the engine's check digit rule).
[[nodiscard]] char decimalCheckDigit(const std::uint8_t* digits, std::size_t count);

// The base-16 check character of 14 hexadecimal digit values.
[[nodiscard]] char hexCheckCharacter(const std::uint8_t* digits);

}  // namespace numbrook
