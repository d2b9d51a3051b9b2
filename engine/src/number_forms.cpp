/*
 * Converts MEIDs between hexadecimal or decimal text and a 56-bit value, computes check characters
 * and the pseudo ESN, and writes grouped display forms. The parsers leave their output untouched
 * on failure; the writers fill a caller's buffer with a fixed or returned number of bytes and add
 * no terminator. PseudoEsnMaker gives the same result as pseudoEsn while reusing one hash object
 * across calls.
 */
#include "numbrook/number_forms.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <array>

#include "check_accumulator.h"

namespace numbrook {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// -1 for a byte that is no hexadecimal digit.
constexpr std::array<signed char, 256> makeHexValues() {
    std::array<signed char, 256> values{};
    for (auto& v : values) v = -1;
    for (int c = '0'; c <= '9'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<signed char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) {
        values[static_cast<std::size_t>(c)] = static_cast<signed char>(c - 'A' + 10);
        values[static_cast<std::size_t>(c - 'A' + 'a')] = static_cast<signed char>(c - 'A' + 10);
    }
    return values;
}
constexpr std::array<signed char, 256> kHexValues = makeHexValues();

// The decimal digits of a number below 10^count, most significant first.
std::uint64_t readDigits(const char* p, std::size_t count, bool& ok) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned digit = static_cast<unsigned char>(p[i]) - unsigned{'0'};
        ok &= digit < 10;
        value = value * 10 + digit;
    }
    return value;
}

// Writes `value` as exactly `count` decimal digits, two at a time.
void writeDigits(std::uint32_t value, std::size_t count, char* out) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::size_t i = count;
    while (i >= 2) {
        const std::uint32_t pair = value % 100;
        value /= 100;
        out[--i] = kPairs[2 * pair + 1];
        out[--i] = kPairs[2 * pair];
    }
    if (i == 1) out[0] = static_cast<char>('0' + value % 10);
}

// The top byte is always 0x80, over the last three digest bytes in order, so the result always
// prints as "80" followed by six hex digits.
std::uint32_t esnFromDigest(const unsigned char* digest) {
    // A SHA-1 digest has 20 bytes; its last three are the ESN's serial.
    return 0x80000000u | (std::uint32_t{digest[17]} << 16) | (std::uint32_t{digest[18]} << 8) |
           std::uint32_t{digest[19]};
}

// Seven bytes, most significant first: 0xA1000012345678 gives A1 00 00 12 34 56 78. Both pseudo
// ESN paths hash exactly these bytes.
void meidBytes(MeidValue meid, char* bytes) {
    for (int i = 0; i < 7; ++i) bytes[i] = static_cast<char>((meid >> (8 * (6 - i))) & 0xFF);
}

// Copies `text` with `separator` before each group start listed in `starts`.
std::size_t writeGroups(std::string_view text, std::initializer_list<std::size_t> starts,
                        char separator, char* out) {
    std::size_t n = 0;
    std::size_t from = 0;
    for (const std::size_t start : starts) {
        for (; from < start; ++from) out[n++] = text[from];
        out[n++] = separator;
    }
    for (; from < text.size(); ++from) out[n++] = text[from];
    return n;
}

}  // namespace

bool meidFromHex(std::string_view hex, MeidValue& meid) {
    if (hex.size() != kMeidHexLength) return false;
    MeidValue value = 0;
    int invalid = 0;
    for (const char c : hex) {
        const int digit = kHexValues[static_cast<unsigned char>(c)];
        invalid |= digit;  // a negative digit sets the sign bit
        // The low four bits are taken even from an invalid byte; the value is then discarded and
        // meid keeps its old content.
        value = (value << 4) | static_cast<unsigned>(digit & 0xF);
    }
    if (invalid < 0) return false;
    meid = value;
    return true;
}

DecimalMeidStatus meidFromDecimal(std::string_view digits, MeidValue& meid) {
    // Checks run in order: length, every character a digit, manufacturer, then serial, so a number
    // too large in both parts reports the manufacturer; meid changes only on Ok.
    if (digits.size() != kMeidDecimalLength) return DecimalMeidStatus::NotDecimal;
    bool ok = true;
    const std::uint64_t manufacturer = readDigits(digits.data(), 10, ok);
    const std::uint64_t serial = readDigits(digits.data() + 10, 8, ok);
    if (!ok) return DecimalMeidStatus::NotDecimal;
    if (manufacturer > kMaxManufacturerCode) return DecimalMeidStatus::ManufacturerTooLarge;
    if (serial > kMaxMeidSerial) return DecimalMeidStatus::SerialTooLarge;
    // Same packing as the hexadecimal form: the manufacturer above the 24 bits that hold the
    // serial.
    meid = (manufacturer << 24) | serial;
    return DecimalMeidStatus::Ok;
}

void writeMeidHex(MeidValue meid, char* out) {
    // Writes kMeidHexLength characters, most significant nibble first.
    for (std::size_t i = 0; i < kMeidHexLength; ++i)
        out[i] = kHexDigits[(meid >> (4 * (kMeidHexLength - 1 - i))) & 0xF];
}

void writeMeidDecimal(MeidValue meid, char* out) {
    const auto manufacturer = static_cast<std::uint32_t>(meid >> 24);
    const auto serial = static_cast<std::uint32_t>(meid & kMaxMeidSerial);
    // 10 digits hold every 32-bit value; its top digit is at most 4.
    out[0] = static_cast<char>('0' + manufacturer / 1000000000u);
    writeDigits(manufacturer % 1000000000u, 9, out + 1);
    writeDigits(serial, 8, out + 10);
}

char meidCheckCharacter(std::string_view hex) {
    // '\0' for a wrong length is also the value the grouped writers take as no check to append.
    if (hex.size() != kMeidHexLength) return '\0';
    return detail::CheckCharacter(hex, Mode::Meid);
}

char luhnCheckDigit(std::string_view digits) {
    // The engine's IMEI check doubles the even positions from the left,
    // which for a body of even length are the rightmost digit and every
    // second one before it: the Luhn rule.
    return detail::CheckCharacter(digits, Mode::Imei);
}

// Hashes the seven MEID bytes with SHA-1 through a new hash on each call.
std::uint32_t pseudoEsn(MeidValue meid) {
    char bytes[7];
    meidBytes(meid, bytes);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(bytes, 7), QCryptographicHash::Sha1);
    return esnFromDigest(reinterpret_cast<const unsigned char*>(digest.constData()));
}

PseudoEsnMaker::PseudoEsnMaker()
    : hash_(std::make_unique<QCryptographicHash>(QCryptographicHash::Sha1)) {}

PseudoEsnMaker::~PseudoEsnMaker() = default;

// Resetting first drops the previous MEID's data; esnFromDigest reads the result view right away,
// before the hash object changes again. One maker's calls share that object, so a maker serves one
// caller at a time.
std::uint32_t PseudoEsnMaker::operator()(MeidValue meid) {
    char bytes[7];
    meidBytes(meid, bytes);
    hash_->reset();
    hash_->addData(QByteArrayView(bytes, 7));
    return esnFromDigest(reinterpret_cast<const unsigned char*>(hash_->resultView().data()));
}

void writeEsn(std::uint32_t esn, char* out) {
    for (int i = 0; i < 8; ++i) out[i] = kHexDigits[(esn >> (4 * (7 - i))) & 0xF];
}

std::size_t writeGroupedImei(std::string_view imei, char* out) {
    return writeGroups(imei, {2, 8, 14}, '-', out);
}

std::size_t writeGroupedImeisv(std::string_view imeisv, char* out) {
    // The same starts give groups of 2, 6, 6 and 2 for a 16-digit IMEISV.
    return writeGroups(imeisv, {2, 8, 14}, '-', out);
}

std::size_t writeGroupedMeidHex(std::string_view hex, char check, char* out) {
    // Seven hex pairs joined by spaces take 20 bytes; with a check character, a space and the
    // character make 22.
    std::size_t n = writeGroups(hex, {2, 4, 6, 8, 10, 12}, ' ', out);
    if (check != '\0') {
        out[n++] = ' ';
        out[n++] = check;
    }
    return n;
}

std::size_t writeGroupedMeidDecimal(std::string_view digits, char check, char* out) {
    // Groups of 5, 5, 4 and 4 digits take 21 bytes, 23 with a check character.
    std::size_t n = writeGroups(digits, {5, 10, 14}, ' ', out);
    if (check != '\0') {
        out[n++] = ' ';
        out[n++] = check;
    }
    return n;
}

}  // namespace numbrook
