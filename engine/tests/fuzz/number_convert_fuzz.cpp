// NumberConverter in every form and option against a plain model: numbers
// read with the standard library's parsers, written with printf, check
// characters from the position-by-position model and pseudo ESNs from a
// one-off QCryptographicHash call.
#include <QByteArray>
#include <QCryptographicHash>
#include <cstdio>
#include <optional>
#include <string>

#include "check_digit_model.h"
#include "fuzz_support.h"
#include "numbrook/conversion.h"

namespace {

using numbrook::ConvertFault;
using numbrook::NumberForm;

// The characters numbers are made of, and a few that do not belong.
constexpr std::string_view kAlphabet[] = {"0", "1", "2", "3", "4", "5", "6", "7",   "8", "9",
                                          "A", "B", "C", "D", "E", "F", "a", "f",   "-", "9",
                                          "0", "F", "G", " ", "x", "-", "4", "\xA3"};

// The model's verdict: text is meaningful only while fault is empty; position and check mirror the
// ConvertProblem fields compared at the end and stay 0 and '\0' unless a fault sets them.
struct Expected {
    std::string text;  // when convertible
    std::optional<ConvertFault> fault;
    std::uint32_t position = 0;
    char check = '\0';
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The 1-based place in `shown` of the first character of the number (hyphens
// left out) that `accepted` refuses.
template <typename Accepted>
std::uint32_t firstRefused(std::string_view shown, Accepted accepted) {
    // Scans shown, not the hyphen-free number, so the place counts hyphens: "12-3x" gives 5.
    // Returns 0 when every other character is accepted, which callers read as false.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != '-' && !accepted(shown[i])) return static_cast<std::uint32_t>(i + 1);
    }
    return 0;
}

// Each start indexes the ungrouped text; inserted shifts it past the separators already added.
// "490154203237518" with {2, 8, 14} and '-' gives "49-015420-323751-8".
std::string grouped(const std::string& text, std::initializer_list<std::size_t> starts,
                    char separator) {
    std::string out = text;
    std::size_t inserted = 0;
    for (const std::size_t start : starts) out.insert(start + inserted++, 1, separator);
    return out;
}

// Fault verdict with empty text; position and check default to zero for faults that report
// neither.
Expected fault(ConvertFault f, std::uint32_t position = 0, char check = '\0') {
    return {std::string(), f, position, check};
}

// Length is judged on the hyphen-free number before any character, so a short number with letters
// in it reports BadLength with its length. The check is computed over the first 14 digits.
Expected modelImei(const std::string& number, std::string_view shown, bool group) {
    if (number.size() < 14 || number.size() > 16)
        return fault(ConvertFault::BadLength, static_cast<std::uint32_t>(number.size()));
    // Characters are checked on shown, so the reported position includes hyphens.
    if (const auto bad = firstRefused(shown, isDigit))
        return fault(ConvertFault::BadCharacter, bad);
    const std::string body = number.substr(0, 14);
    const std::string check = fuzz_model::checkCharacter(body, numbrook::Mode::Imei);
    // A wrong 15th digit reports position 0 and the check digit the number should have ended with.
    if (number.size() == 15 && number.substr(14) != check)
        return fault(ConvertFault::WrongCheck, 0, check[0]);
    const std::string imei = body + check;
    return {group ? grouped(imei, {2, 8, 14}, '-') : imei, std::nullopt};
}

// Accepts 14 or 15 hex characters, or 18 or 19 decimal digits. Both shapes reduce to one 56-bit
// value, meid, which is then written in the requested form.
Expected modelMeid(const std::string& number, std::string_view shown, NumberForm form, bool check,
                   bool group) {
    unsigned long long meid = 0;
    if (number.size() == 14 || number.size() == 15) {
        if (const auto bad = firstRefused(shown, isHex))
            return fault(ConvertFault::BadCharacter, bad);
        const std::string body = number.substr(0, 14);
        meid = std::stoull(body, nullptr, 16);
        const std::string expected = fuzz_model::checkCharacter(body, numbrook::Mode::Meid);
        // With only 14 characters the computed check stands in as the last one, so the comparison
        // below passes.
        const char last = number.size() == 15 ? number[14] : expected[0];
        // Only the check character is folded to upper case; stoull accepts either case in the
        // body.
        const char upper =
            (last >= 'a' && last <= 'f') ? static_cast<char>(last - 'a' + 'A') : last;
        if (upper != expected[0]) return fault(ConvertFault::WrongCheck, 0, expected[0]);
    } else if (number.size() == 18 || number.size() == 19) {
        if (const auto bad = firstRefused(shown, isDigit))
            return fault(ConvertFault::BadCharacter, bad);
        // The first ten digits form the manufacturer part and the next eight the serial.
        const unsigned long long manufacturer = std::stoull(number.substr(0, 10));
        const unsigned long long serial = std::stoull(number.substr(10, 8));
        // The manufacturer must fit in 32 bits and the serial in 24, and the manufacturer is
        // checked first: a first ten digits of 4294967296 faults as ManufacturerOutOfRange
        // whatever the serial is.
        if (manufacturer > 4294967295ull) return fault(ConvertFault::ManufacturerOutOfRange);
        if (serial > 16777215ull) return fault(ConvertFault::SerialOutOfRange);
        // The decimal check digit is the Imei-mode character over all 18 digits.
        const std::string expected =
            fuzz_model::checkCharacter(number.substr(0, 18), numbrook::Mode::Imei);
        if (number.size() == 19 && number[18] != expected[0])
            return fault(ConvertFault::WrongCheck, 0, expected[0]);
        // The manufacturer sits above the 24-bit serial: manufacturer 1 and serial 2 give
        // 16777218.
        meid = manufacturer * 16777216ull + serial;
    } else {
        return fault(ConvertFault::BadLength, static_cast<std::uint32_t>(number.size()));
    }

    char text[32];
    switch (form) {
        case NumberForm::Decimal: {
            // Undoes the packing: meid >> 24 as 10 digits and the low 24 bits as 8, zero-padded,
            // so 16777218 becomes "000000000100000002".
            std::snprintf(text, sizeof text, "%010llu%08llu", meid >> 24, meid & 0xFFFFFF);
            const std::string decimal = text;
            const std::string digit =
                check ? fuzz_model::checkCharacter(decimal, numbrook::Mode::Imei) : std::string();
            if (!group) return {decimal + digit, std::nullopt};
            // Spaces go in at 5, 10 and 14, plus one more before the check digit when check is
            // set.
            return {grouped(decimal, {5, 10, 14}, ' ') + (check ? " " + digit : ""), std::nullopt};
        }
        case NumberForm::Hex: {
            // 14 upper-case hex digits, zero-padded.
            std::snprintf(text, sizeof text, "%014llX", meid);
            const std::string hex = text;
            const std::string character =
                check ? fuzz_model::checkCharacter(hex, numbrook::Mode::Meid) : std::string();
            if (!group) return {hex + character, std::nullopt};
            // Hex digits are grouped in pairs separated by spaces.
            return {grouped(hex, {2, 4, 6, 8, 10, 12}, ' ') + (check ? " " + character : ""),
                    std::nullopt};
        }
        // The value is hashed as 7 big-endian bytes, shifts 48 down to 0, with SHA-1. The result
        // is "80" and the digest's last three bytes as six upper-case hex digits; check and
        // grouped are not applied.
        case NumberForm::Pesn: {
            QByteArray bytes;
            for (int shift = 48; shift >= 0; shift -= 8)
                bytes.append(static_cast<char>((meid >> shift) & 0xFF));
            const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
            return {"80" + digest.right(3).toHex().toUpper().toStdString(), std::nullopt};
        }
        // Never reached from the caller, which sends Imei to modelImei; the empty Expected below
        // is returned only here.
        case NumberForm::Imei:
            break;
    }
    return {};
}

}  // namespace

// The first byte holds the flags: bits 0–1 pick the form, bit 2 adds a check, bit 3 groups, and
// bit 4 keeps the raw bytes instead of mapping them onto kAlphabet. The rest is the number text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::ByteReader input(data, size);
    const std::uint8_t flags = input.byte();
    const std::string_view raw = input.bytes(64);
    const std::string shown =
        (flags & 16) ? std::string(raw) : fuzz_support::mapToAlphabet(raw, kAlphabet);

    numbrook::ConvertOptions options;
    // Values 0–3 all name a NumberForm that the models handle.
    options.form = static_cast<NumberForm>(flags & 3);
    options.check = (flags & 4) != 0;
    options.grouped = (flags & 8) != 0;
    std::string number;
    // The models judge length and value on the hyphen-free number; positions still come from
    // shown.
    for (const char c : shown)
        if (c != '-') number += c;

    const Expected expected =
        options.form == NumberForm::Imei
            ? modelImei(number, shown, options.grouped)
            : modelMeid(number, shown, options.form, options.check, options.grouped);

    numbrook::NumberConverter converter(options);
    char out[numbrook::kMaxConvertedLength];
    numbrook::ConvertProblem problem;
    const std::size_t n = converter.convert(shown, out, problem);
    const std::string context = "number " + fuzz_support::printable(shown) + " form " +
                                std::to_string(flags & 3) + (options.check ? " check" : "") +
                                (options.grouped ? " grouped" : "");
    // On success only the text is compared; problem is not checked.
    if (!expected.fault) {
        FUZZ_CHECK(std::string(out, n) == expected.text,
                   context + ": got " + fuzz_support::printable(std::string(out, n)) +
                       ", expected " + expected.text);
        return 0;
    }
    // On a fault the converter must write nothing, and fault, position and check character must
    // all match the model exactly.
    FUZZ_CHECK(n == 0, context + ": converted to " + fuzz_support::printable(std::string(out, n)));
    FUZZ_CHECK(problem.fault == *expected.fault,
               context + ": fault " + std::to_string(static_cast<int>(problem.fault)) +
                   ", expected " + std::to_string(static_cast<int>(*expected.fault)));
    FUZZ_CHECK(problem.position == expected.position,
               context + ": position " + std::to_string(problem.position) + ", expected " +
                   std::to_string(expected.position));
    FUZZ_CHECK(problem.expected == expected.check,
               context + ": check " + std::string(1, problem.expected) + ", expected " +
                   std::string(1, expected.check));
    return 0;
}
