// The other forms of one identity number: an MEID's 18-digit decimal form
// and its pseudo ESN, the IMEI of an IMEISV, and the grouped forms people
// read aloud. Pure functions over fixed-size texts; none of them allocates,
// so a list of millions converts at the speed of its arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

class QCryptographicHash;

namespace numbrook {

// An MEID as a 56-bit value: the manufacturer code (32 bits, the first 8
// hexadecimal characters) above the serial number (24 bits, the last 6).
using MeidValue = std::uint64_t;

inline constexpr std::size_t kMeidHexLength = 14;
inline constexpr std::size_t kMeidDecimalLength = 18;
inline constexpr std::uint32_t kMaxManufacturerCode = 0xFFFFFFFFu;  // 4294967295
inline constexpr std::uint32_t kMaxMeidSerial = 0xFFFFFFu;          // 16777215

// The value of 14 hexadecimal characters (either case); false when the text
// is not exactly that.
[[nodiscard]] bool meidFromHex(std::string_view hex, MeidValue& meid);

enum class DecimalMeidStatus {
    Ok,
    NotDecimal,            // not exactly 18 decimal digits
    ManufacturerTooLarge,  // the first 10 digits exceed 4294967295
    SerialTooLarge,        // the last 8 digits exceed 16777215
};

// The value of an MEID's decimal form: 10 digits of manufacturer code, then
// 8 of serial number.
[[nodiscard]] DecimalMeidStatus meidFromDecimal(std::string_view digits, MeidValue& meid);

// Writes the 14 upper-case hexadecimal characters of `meid` to `out`.
void writeMeidHex(MeidValue meid, char* out);
// Writes the 18 digits of the decimal form of `meid` to `out`.
void writeMeidDecimal(MeidValue meid, char* out);

// The base-16 check character of a 14-character hexadecimal body (upper
// case), or '\0' when the body is not one.
[[nodiscard]] char meidCheckCharacter(std::string_view hex);

// The Luhn check digit of a decimal body of even length (an IMEI's 14
// digits, an MEID decimal form's 18), or '\0' when the body is shorter than
// 14 digits. The rightmost digit of the body is doubled.
[[nodiscard]] char luhnCheckDigit(std::string_view digits);

// The pseudo ESN of an MEID: 0x80 in the top byte, below it the last 24
// bits of the SHA-1 of the MEID's 7 bytes (most significant first).
[[nodiscard]] std::uint32_t pseudoEsn(MeidValue meid);

// Computes pseudo ESNs one after another on one hash object, which spares
// setting one up for each number.
class PseudoEsnMaker {
public:
    PseudoEsnMaker();
    ~PseudoEsnMaker();
    PseudoEsnMaker(const PseudoEsnMaker&) = delete;
    PseudoEsnMaker& operator=(const PseudoEsnMaker&) = delete;

    [[nodiscard]] std::uint32_t operator()(MeidValue meid);

private:
    std::unique_ptr<QCryptographicHash> hash_;
};

// Writes the 8 upper-case hexadecimal characters of an ESN to `out`.
void writeEsn(std::uint32_t esn, char* out);

// Grouped forms. Each writes to `out` and returns the number of characters
// written; `out` must hold kMaxGroupedLength characters.
inline constexpr std::size_t kMaxGroupedLength = 24;

// "35-209900-176148-1": 2-6-6-1, from the 15 digits of an IMEI.
std::size_t writeGroupedImei(std::string_view imei, char* out);
// "35-209900-176148-23": 2-6-6-2, from the 16 digits of an IMEISV.
std::size_t writeGroupedImeisv(std::string_view imeisv, char* out);
// "AF 01 23 45 0A BC DE": the 7 bytes of an MEID from its 14 hexadecimal
// characters, then " C" when `check` is not '\0'.
std::size_t writeGroupedMeidHex(std::string_view hex, char check, char* out);
// "29360 87365 0070 3710": 5-5-4-4 from the 18 digits of the decimal form,
// then " 0" when `check` is not '\0'.
std::size_t writeGroupedMeidDecimal(std::string_view digits, char check, char* out);

}  // namespace numbrook
