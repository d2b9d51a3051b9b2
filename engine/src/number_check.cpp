/*
 * Classifies one IMEI or MEID as typed, giving a verdict and, where it applies, a numeric key, the
 * computed check character or a 1-based position. classifyNumber scans the text once, skipping
 * hyphens and mapping each character through kDigitValues, then hands the values and length to
 * classifyImei or classifyMeid; plain 15-digit IMEIs take an SSE2 path first when it is compiled
 * in. Keys put a number's body in one integer: the 14 IMEI digits as a decimal value, an MEID as
 * 56 bits, so that the hexadecimal and decimal forms of one MEID give the same key.
 */
#include "numbrook/number_check.h"

#include <array>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "check_accumulator.h"

namespace numbrook {
namespace {

// Largest values of the 10-digit manufacturer part and the 8-digit serial part of a decimal MEID,
// the ranges of 32 and 24 bits.
constexpr std::uint64_t kManufacturerLimit = 4294967295u;
constexpr std::uint64_t kSerialLimit = 16777215u;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// 0 to 15 for a hexadecimal digit in either case, 255 for any other byte.
constexpr std::array<std::uint8_t, 256> kDigitValues = [] {
    std::array<std::uint8_t, 256> values{};
    for (auto& value : values) value = 255;
    for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) values[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) values[c] = static_cast<std::uint8_t>(c - 'a' + 10);
    return values;
}();

// Plain accumulation with no overflow check; callers pass 14, 10 or 8 digits, which fit easily in
// 64 bits.
std::uint64_t decimalValue(const std::uint8_t* digits, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value * 10 + digits[i];
    return value;
}

NumberVerdict verdictOf(Verdict verdict) {
    NumberVerdict result;
    result.verdict = verdict;
    return result;
}

#if defined(__SSE2__)
// Eight ASCII digits, the first in the lowest byte, as their integer value.
inline std::uint64_t eightDigits(std::uint64_t bytes) {
    // Subtracting 0x30 from every byte turns ASCII digits into 0 to 9 without borrows, so every
    // byte must be a digit. The next line leaves ten times each digit plus the next one in every
    // even byte, and the final multiply-adds join those pairs into one eight-digit value in the
    // upper half. Example: the bytes of "12345678" give pairs 12, 34, 56, 78, then 1234 and 5678,
    // then 12345678.
    bytes -= 0x3030303030303030u;
    bytes = bytes * 10 + (bytes >> 8);
    return (((bytes & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
            (((bytes >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
           32;
}

// The common case of IMEI lists, 15 decimal digits without hyphens, judged
// sixteen bytes at once. False when the text is not that case.
bool classifyPlainImei(std::string_view text, NumberVerdict& result) {
    // Two overlapping loads inside the text: lanes 0 to 7 hold bytes 0 to
    // 7, lanes 8 to 15 bytes 7 to 14.
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    // Loads at offsets 0 and 7 stay within the 15 characters the caller checked; no byte past the
    // text is read.
    std::memcpy(&head, text.data(), 8);
    std::memcpy(&tail, text.data() + 7, 8);
    const __m128i digits =
        _mm_sub_epi8(_mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(head)),
                     _mm_set1_epi8('0'));
    // The comparisons are signed, so after the subtraction every byte other than '0' to '9' lands
    // below 0 or above 9, high bytes included. A hyphen or letter thus returns false and the
    // scalar scan takes over.
    const __m128i bad = _mm_or_si128(_mm_cmplt_epi8(digits, _mm_setzero_si128()),
                                     _mm_cmpgt_epi8(digits, _mm_set1_epi8(9)));
    if (_mm_movemask_epi8(bad) != 0) return false;
    // Luhn over the 14 body digits (lane 8 repeats byte 7, lane 15 is the
    // check digit): the even positions, odd indexes, are doubled, 2d - 9
    // when 2d has two digits.
    const __m128i bodyMask =
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1, 0);
    const __m128i evenMask = _mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 0, 0, -1, 0, -1, 0, -1, 0);
    const __m128i body = _mm_and_si128(digits, bodyMask);
    const __m128i even = _mm_and_si128(digits, evenMask);
    // nines holds 9 in each doubled lane whose digit is 5 or more; body plus even gives 2d there,
    // so subtracting 9 leaves the digit sum of 2d. Example: d = 7 gives 14 - 9 = 5.
    const __m128i nines = _mm_and_si128(_mm_cmpgt_epi8(even, _mm_set1_epi8(4)), _mm_set1_epi8(9));
    const __m128i terms = _mm_sub_epi8(_mm_add_epi8(body, even), nines);
    // _mm_sad_epu8 against zero adds each half's eight bytes into its 64-bit lane; the two lanes
    // are added next. No term exceeds 9, so the byte arithmetic above cannot wrap.
    const __m128i sums = _mm_sad_epu8(terms, _mm_setzero_si128());
    const unsigned sum = static_cast<unsigned>(_mm_cvtsi128_si32(sums)) +
                         static_cast<unsigned>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    // The check digit brings the sum up to a multiple of ten, 0 when it already is one: sum 52
    // gives '8', sum 60 gives '0'.
    const char check = static_cast<char>('0' + (10 - sum % 10) % 10);
    std::uint64_t middle = 0;
    std::memcpy(&middle, text.data() + 6, 8);
    // Joins digits 0 to 7 with digits 8 to 13, the low six of the eight digits read at offset 6,
    // giving the same 14-digit key that classifyImei builds with decimalValue.
    result.key = eightDigits(head) * 1000000 + eightDigits(middle) % 1000000;
    result.hasKey = text[14] == check;
    result.verdict = result.hasKey ? Verdict::Ok : Verdict::WrongCheck;
    result.check = result.hasKey ? '\0' : check;
    return true;
}
#endif

// values hold digits already checked to be at most 9. Fourteen digits lack the check digit,
// fifteen carry it, sixteen are taken as an IMEISV with no check at all; any other length is
// BadLength with the length in detail.
NumberVerdict classifyImei(const std::uint8_t* values, std::uint64_t length) {
    NumberVerdict result;
    switch (length) {
        case 14:
            result.verdict = Verdict::MissingCheck;
            result.check = decimalCheckDigit(values, 14);
            break;
        case 15: {
            const char check = decimalCheckDigit(values, 14);
            // kHexDigits turns the stored value back into its character to compare with the
            // computed one.
            if (kHexDigits[values[14]] == check) {
                result.verdict = Verdict::Ok;
            } else {
                result.verdict = Verdict::WrongCheck;
                result.check = check;
            }
            break;
        }
        case 16:
            result.verdict = Verdict::Imeisv;
            break;
        default:
            result.verdict = Verdict::BadLength;
            result.detail = length;
            return result;
    }
    // Each accepted length keys on the first 14 digits; a wrong check digit still sets key but
    // clears hasKey.
    result.hasKey = result.verdict != Verdict::WrongCheck;
    result.key = decimalValue(values, 14);
    return result;
}

// firstNonDecimal is the 1-based position of the first letter A to F in the text, 0 when there is
// none. Lengths 14 and 15 are the hexadecimal form, 18 and 19 the decimal form, the rest
// BadLength.
NumberVerdict classifyMeid(const std::uint8_t* values, std::uint64_t length,
                           std::uint64_t firstNonDecimal) {
    NumberVerdict result;
    if (length == 14 || length == 15) {
        bool decimalBody = true;
        // A hexadecimal form made only of decimal digits is reported as ImeiRange with the IMEI
        // check digit of its body, and gets no key.
        for (int i = 0; i < 14; ++i) decimalBody = decimalBody && values[i] <= 9;
        if (decimalBody) {
            result.verdict = Verdict::ImeiRange;
            result.check = decimalCheckDigit(values, 14);
            return result;
        }
        const char check = hexCheckCharacter(values);
        if (length == 14) {
            result.verdict = Verdict::MissingCheck;
            result.check = check;
        } else if (kHexDigits[values[14]] == check) {
            result.verdict = Verdict::Ok;
        } else {
            result.verdict = Verdict::WrongCheck;
            result.check = check;
            return result;
        }
        std::uint64_t key = 0;
        // Packs the 14 hex digits into 56 bits, first digit highest: values of "A1000012345678"
        // give 0xA1000012345678.
        for (int i = 0; i < 14; ++i) key = key << 4 | values[i];
        result.hasKey = true;
        result.key = key;
        return result;
    }
    if (length == 18 || length == 19) {
        if (firstNonDecimal != 0) {
            result.verdict = Verdict::BadCharacter;
            result.detail = firstNonDecimal;
            return result;
        }
        // Decimal form: 10 manufacturer digits, then 8 serial digits, each range-checked; when
        // both are out of range the manufacturer is the part named.
        const std::uint64_t manufacturer = decimalValue(values, 10);
        const std::uint64_t serial = decimalValue(values + 10, 8);
        if (manufacturer > kManufacturerLimit || serial > kSerialLimit) {
            result.verdict = Verdict::OutOfRange;
            result.part =
                manufacturer > kManufacturerLimit ? DecimalPart::Manufacturer : DecimalPart::Serial;
            return result;
        }
        if (length == 18) {
            result.verdict = Verdict::Decimal;
        } else {
            // The 19th character of the decimal form is the IMEI-style check over all 18 digits.
            const char check = decimalCheckDigit(values, 18);
            if (kHexDigits[values[18]] != check) {
                result.verdict = Verdict::WrongCheck;
                result.check = check;
                return result;
            }
            result.verdict = Verdict::Ok;
        }
        result.hasKey = true;
        // Same layout as the hexadecimal key: the manufacturer sits above the 24 serial bits.
        result.key = manufacturer << 24 | serial;
        return result;
    }
    result.verdict = Verdict::BadLength;
    result.detail = length;
    return result;
}

}  // namespace

// Fixed lowercase names for each verdict; a value outside the enumeration gives an empty view.
std::string_view verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Ok:
            return "ok";
        case Verdict::Imeisv:
            return "imeisv";
        case Verdict::Decimal:
            return "decimal";
        case Verdict::WrongCheck:
            return "wrong-check";
        case Verdict::MissingCheck:
            return "missing-check";
        case Verdict::BadLength:
            return "bad-length";
        case Verdict::BadCharacter:
            return "bad-character";
        case Verdict::OutOfRange:
            return "out-of-range";
        case Verdict::ImeiRange:
            return "imei-range";
        case Verdict::Duplicate:
            return "duplicate";
    }
    return "";
}

// digits hold values 0 to 9; each is passed back as its ASCII character, with odd indexes (the
// second, fourth and so on) marked for doubling.
char decimalCheckDigit(const std::uint8_t* digits, std::size_t count) {
    // The engine's IMEI rule, which for an even count of digits is Luhn's.
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += detail::CheckAccumulator::imeiShare(static_cast<unsigned char>('0' + digits[i]),
                                                   i % 2 != 0);
    return detail::CheckAccumulator::imeiCheck(sum);
}

// Rebuilds uppercase text from 14 values, each at most 15, so the MEID check runs through the same
// routine as text input.
char hexCheckCharacter(const std::uint8_t* digits) {
    char body[14];
    for (std::size_t i = 0; i < 14; ++i) body[i] = kHexDigits[digits[i]];
    return detail::CheckCharacter(std::string_view(body, 14), Mode::Meid);
}

NumberVerdict classifyNumber(std::string_view text, Mode mode, std::uint64_t cutBytes,
                             std::uint64_t cutHyphens) {
#if defined(__SSE2__)
    // Only the unbroken case qualifies: exactly 15 characters and nothing cut; when the fast path
    // meets a non-digit, the scan below judges the text instead.
    if (mode == Mode::Imei && text.size() == 15 && cutBytes == 0) {
        NumberVerdict result;
        if (classifyPlainImei(text, result)) return result;
    }
#endif
    // The longest form has 19 characters; the values after those only
    // count towards the length.
    std::uint8_t values[19];
    std::uint64_t length = 0;
    std::uint64_t firstBad = 0;
    std::uint64_t firstNonDecimal = 0;
    const std::uint8_t limit = mode == Mode::Imei ? 9 : 15;
    // Hyphens are skipped anywhere and not counted in the length. firstBad and firstNonDecimal are
    // 1-based positions in the text as given, hyphens included, so 0 can mean none.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '-') continue;
        const std::uint8_t value = kDigitValues[static_cast<unsigned char>(text[i])];
        if (value > limit) {
            if (firstBad == 0) firstBad = i + 1;
        } else if (value > 9 && firstNonDecimal == 0) {
            firstNonDecimal = i + 1;
        }
        // Only the first 19 values are stored; length keeps counting, so an overlong number is
        // reported as BadLength with its full length.
        if (length < 19) values[length] = value;
        ++length;
    }
    // A character outside the mode's range is reported before any length check.
    if (firstBad != 0) {
        NumberVerdict result = verdictOf(Verdict::BadCharacter);
        result.detail = firstBad;
        return result;
    }
    // Adds the cut bytes less the hyphens among them, so cut characters count towards the length
    // like scanned ones.
    length += cutBytes - cutHyphens;
    return mode == Mode::Imei ? classifyImei(values, length)
                              : classifyMeid(values, length, firstNonDecimal);
}

}  // namespace numbrook
