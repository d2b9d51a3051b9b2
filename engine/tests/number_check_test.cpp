/*
 * Checks classifyNumber, which reads one field in IMEI or MEID mode. It returns a verdict, the
 * check character that would be right, a length or position for malformed text, the faulty part of
 * a decimal MEID, and a key shared by every form of the same number. A table of named cases per
 * mode runs through one parameterized test. Key tests then compare forms, and two random tests set
 * verdicts, check characters and keys against ComputeCheckDigit and a plain decimal reading of the
 * body.
 */
#include "numbrook/number_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace numbrook {
namespace {

struct ClassifyCase {
    const char* name;
    Mode mode;
    std::string text;
    Verdict verdict;
    // Compared for every case, so any verdict other than these three must leave it '\0'.
    char check = '\0';         // WrongCheck, MissingCheck, ImeiRange
    // For BadLength this is the number of characters without hyphens, so "--" gives 0. For
    // BadCharacter it is the 1-based position counting hyphens, so the letter O in
    // "35-2O9900-176148-1" is at 5.
    std::uint64_t detail = 0;  // BadLength, BadCharacter
    // Read only for OutOfRange; when both decimal parts are too large, the manufacturer is the one
    // named.
    DecimalPart part = DecimalPart::Manufacturer;
};

// Lets gtest name a failing case by its name rather than by its bytes.
void PrintTo(const ClassifyCase& c, std::ostream* os) {
    *os << c.name;
}

class ClassifyTest : public testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyTest, GivesTheVerdictAndWhatWouldBeRight) {
    const ClassifyCase& c = GetParam();
    const NumberVerdict result = classifyNumber(c.text, c.mode);
    // Comparing names makes a failure print readable verdicts.
    EXPECT_EQ(verdictName(result.verdict), verdictName(c.verdict));
    EXPECT_EQ(result.check, c.check);
    if (c.verdict == Verdict::BadLength || c.verdict == Verdict::BadCharacter) {
        EXPECT_EQ(result.detail, c.detail);
    }
    if (c.verdict == Verdict::OutOfRange) {
        EXPECT_EQ(result.part, c.part);
    }
    // Only these four verdicts carry a key. WrongCheck, BadLength, BadCharacter, OutOfRange and
    // ImeiRange give none.
    const bool keyed = c.verdict == Verdict::Ok || c.verdict == Verdict::Imeisv ||
                       c.verdict == Verdict::Decimal || c.verdict == Verdict::MissingCheck;
    EXPECT_EQ(result.hasKey, keyed);
}

// In IMEI mode, 15 digits with a right Luhn digit are Ok, 14 digits are MissingCheck with the
// digit to add, 16 are an IMEISV, and hyphens are skipped wherever they stand. A bad character is
// reported before a bad length, so "1x" gives position 2. For a multi-byte character, its first
// byte is the bad position.
INSTANTIATE_TEST_SUITE_P(
    Imei, ClassifyTest,
    testing::Values(
        ClassifyCase{"Valid", Mode::Imei, "490154203237518", Verdict::Ok},
        ClassifyCase{"ValidWithHyphens", Mode::Imei, "35-209900-176148-1", Verdict::Ok},
        ClassifyCase{"HyphensAnywhere", Mode::Imei, "-3520990017614-8-1-", Verdict::Ok},
        ClassifyCase{"WrongCheck", Mode::Imei, "490154203237519", Verdict::WrongCheck, '8'},
        ClassifyCase{"WrongCheckWithHyphens", Mode::Imei, "35-209900-176148-2", Verdict::WrongCheck,
                     '1'},
        ClassifyCase{"CheckZero", Mode::Imei, "000000000000000", Verdict::Ok},
        ClassifyCase{"MissingCheck", Mode::Imei, "12345678901234", Verdict::MissingCheck, '7'},
        ClassifyCase{"Imeisv", Mode::Imei, "35-209900-176148-23", Verdict::Imeisv},
        ClassifyCase{"TooShort", Mode::Imei, "3520990017614", Verdict::BadLength, '\0', 13},
        ClassifyCase{"TooLong", Mode::Imei, "35209900176148123", Verdict::BadLength, '\0', 17},
        ClassifyCase{"OnlyHyphens", Mode::Imei, "--", Verdict::BadLength, '\0', 0},
        ClassifyCase{"LetterAtEnd", Mode::Imei, "4901542032375X", Verdict::BadCharacter, '\0', 14},
        ClassifyCase{"HexLetterIsBadInImeiMode", Mode::Imei, "49015420323751A",
                     Verdict::BadCharacter, '\0', 15},
        ClassifyCase{"PositionCountsHyphens", Mode::Imei, "35-2O9900-176148-1",
                     Verdict::BadCharacter, '\0', 5},
        ClassifyCase{"BadCharacterBeforeLength", Mode::Imei, "1x", Verdict::BadCharacter, '\0', 2},
        ClassifyCase{"FullWidthDigit", Mode::Imei,
                     "\xEF\xBC\x91"
                     "23",
                     Verdict::BadCharacter, '\0', 1},
        ClassifyCase{"NulByte", Mode::Imei, std::string("49015420323751\0", 15),
                     Verdict::BadCharacter, '\0', 15}));

// MEID mode takes 14 hex characters in either case with an optional check, or 18 decimal digits
// with an optional Luhn digit. It splits the decimal form into a 10-digit manufacturer up to
// 4294967295 and an 8-digit serial up to 16777215. The listed 14-character bodies written only in
// decimal digits read as ImeiRange, with or without a following character. check then holds their
// Luhn digit, 1 for 35209900176148.
INSTANTIATE_TEST_SUITE_P(
    Meid, ClassifyTest,
    testing::Values(
        ClassifyCase{"Valid", Mode::Meid, "AF0123450ABCDEC", Verdict::Ok},
        ClassifyCase{"LowerCase", Mode::Meid, "af0123450abcdec", Verdict::Ok},
        ClassifyCase{"MixedCaseWithHyphens", Mode::Meid, "aF-0123450ABcde-c", Verdict::Ok},
        ClassifyCase{"AllF", Mode::Meid, "FFFFFFFFFFFFFFE", Verdict::Ok},
        ClassifyCase{"WrongCheck", Mode::Meid, "AF0123450ABCDE1", Verdict::WrongCheck, 'C'},
        ClassifyCase{"MissingCheck", Mode::Meid, "A0000000002329", Verdict::MissingCheck, '9'},
        ClassifyCase{"DecimalForm", Mode::Meid, "293608736500703710", Verdict::Decimal},
        ClassifyCase{"DecimalFormGrouped", Mode::Meid, "29360-87365-0070-3710", Verdict::Decimal},
        ClassifyCase{"DecimalFormWithCheck", Mode::Meid, "2936087365007037100", Verdict::Ok},
        ClassifyCase{"DecimalFormWrongCheck", Mode::Meid, "2936087365007037101",
                     Verdict::WrongCheck, '0'},
        ClassifyCase{"DecimalAtTheLimits", Mode::Meid, "429496729516777215", Verdict::Decimal},
        ClassifyCase{"ManufacturerTooLarge", Mode::Meid, "429496729600000000", Verdict::OutOfRange,
                     '\0', 0, DecimalPart::Manufacturer},
        ClassifyCase{"SerialTooLarge", Mode::Meid, "000000000016777216", Verdict::OutOfRange, '\0',
                     0, DecimalPart::Serial},
        ClassifyCase{"BothTooLargeNamesManufacturer", Mode::Meid, "9999999999999999999",
                     Verdict::OutOfRange, '\0', 0, DecimalPart::Manufacturer},
        ClassifyCase{"LetterInDecimalLength", Mode::Meid, "29360873650070371A",
                     Verdict::BadCharacter, '\0', 18},
        ClassifyCase{"ImeiRangeBody", Mode::Meid, "35209900176148", Verdict::ImeiRange, '1'},
        ClassifyCase{"ImeiRangeWithHexCheck", Mode::Meid, "35209900176148A", Verdict::ImeiRange,
                     '1'},
        ClassifyCase{"ImeiRangeWithItsLuhnDigit", Mode::Meid, "490154203237518", Verdict::ImeiRange,
                     '8'},
        ClassifyCase{"NotHex", Mode::Meid, "AF0123450ABCDG", Verdict::BadCharacter, '\0', 14},
        ClassifyCase{"SixteenCharacters", Mode::Meid, "AF0123450ABCDEC0", Verdict::BadLength, '\0',
                     16},
        ClassifyCase{"Seventeen", Mode::Meid, "29360873650070371", Verdict::BadLength, '\0', 17}));

TEST(NumberKeyTest, EveryFormOfANumberHasTheSameKey) {
    const auto key = [](std::string_view text, Mode mode) {
        const NumberVerdict result = classifyNumber(text, mode);
        EXPECT_TRUE(result.hasKey) << text;
        return result.key;
    };
    // The MEID key is the value of the 14 hex characters, here 0xAF0123450ABCDE. It is reached
    // alike from lower case, hyphens, a present or absent check and both decimal forms.
    const std::uint64_t meid = key("AF0123450ABCDEC", Mode::Meid);
    EXPECT_EQ(meid, 0xAF0123450ABCDEu);
    for (const char* form : {"AF0123450ABCDE", "af0123450abcde", "af-0123450abcde-c",
                             "293608736500703710", "2936087365007037100", "29360-87365-0070-3710"})
        EXPECT_EQ(key(form, Mode::Meid), meid) << form;
    // The IMEI key is the 14-digit body read as a number, so neither the check digit nor an
    // IMEISV's last two digits enter it.
    const std::uint64_t imei = key("352099001761481", Mode::Imei);
    EXPECT_EQ(imei, 35209900176148u);
    for (const char* form : {"35209900176148", "35-209900-176148-1", "35-209900-176148-23"})
        EXPECT_EQ(key(form, Mode::Imei), imei) << form;
}

// The fast path of plain 15-digit IMEIs against the engine's check digit
// and a plain reading of the body, on random numbers, valid and not.
TEST(NumberKeyTest, PlainImeisAgreeWithTheEngine) {
    // A fixed seed makes every run test the same numbers.
    std::mt19937_64 random(15);
    for (int i = 0; i < 20000; ++i) {
        std::string body;
        for (int d = 0; d < 14; ++d) body.push_back(static_cast<char>('0' + random() % 10));
        const std::string right = ComputeCheckDigit(body, Mode::Imei);
        // One number in three gets a random last digit, which may still be the right one; the
        // assertion below allows for that.
        const char given = (i % 3 == 0) ? static_cast<char>('0' + random() % 10) : right[0];
        const NumberVerdict result = classifyNumber(body + given, Mode::Imei);
        ASSERT_EQ(result.verdict, given == right[0] ? Verdict::Ok : Verdict::WrongCheck) << body;
        if (given == right[0]) {
            // A valid IMEI's key is its body read as a decimal number.
            ASSERT_EQ(result.key, std::stoull(body)) << body;
        } else {
            ASSERT_EQ(result.check, right[0]) << body;
        }
        // The same body alone must give the missing digit and the same key.
        const NumberVerdict missing = classifyNumber(body, Mode::Imei);
        ASSERT_EQ(missing.check, right[0]) << body;
        ASSERT_EQ(missing.key, std::stoull(body)) << body;
    }
}

TEST(NumberKeyTest, MeidCheckAgreesWithTheEngine) {
    std::mt19937_64 random(16);
    const char* digits = "0123456789ABCDEFabcdef";
    for (int i = 0; i < 20000; ++i) {
        // The leading A keeps every body from being all decimal digits, the case the ImeiRange
        // rows read another way. The other thirteen characters are drawn from upper- and
        // lower-case hex.
        std::string body = "A";
        for (int d = 1; d < 14; ++d) body.push_back(digits[random() % 22]);
        const NumberVerdict result = classifyNumber(body, Mode::Meid);
        ASSERT_EQ(result.verdict, Verdict::MissingCheck) << body;
        // check is a single character and ComputeCheckDigit returns a string, hence the
        // one-character string.
        ASSERT_EQ(std::string(1, result.check), ComputeCheckDigit(body, Mode::Meid)) << body;
    }
}

}  // namespace
}  // namespace numbrook
