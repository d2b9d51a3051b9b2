/*
 * Table-driven checks of the text and number helpers declared in imei_text.h. They cover reading a
 * leading number from text, formatting a count, the Luhn check digit, completing a 14-digit body,
 * judging a box's length, zero-filling a serial and choosing a column count. Each suite pairs a
 * case struct with a TestWithParam fixture. PrintTo and caseName make failures and test names show
 * the row's name instead of its raw fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "imei_text.h"
#include "numbrook/testing/gtest_files.h"

using namespace Qt::StringLiterals;

namespace tallisk {
namespace {

template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// ---------------------------------------------------------------------------------------------
struct ValueCase {
    const char* name;
    const char16_t* text;
    double value;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class TextValue : public testing::TestWithParam<ValueCase> {};

TEST_P(TextValue, ReadsTheLeadingNumber) {
    // Compared exactly, so for values such as 1.2 textValue must produce the same double as the
    // compiler's literal.
    EXPECT_EQ(textValue(QStringView(GetParam().text)), GetParam().value);
}

// The rows show how textValue reads. Spaces, tabs and line feeds are skipped even inside the
// number, while a carriage return, a letter, a second sign or a second point ends it. One leading
// sign and one point are taken. No digit at all gives 0, and exponents, hex prefixes and
// full-width digits are not read. Fourteen-digit values fit exactly in a double.
INSTANTIATE_TEST_SUITE_P(
    Table, TextValue,
    testing::Values(
        ValueCase{"Empty", u"", 0}, ValueCase{"Digits", u"123", 123},
        ValueCase{"BlanksAnywhere", u"  1 2 3 ", 123}, ValueCase{"TabsAndLineFeeds", u"\t4\n5", 45},
        ValueCase{"CarriageReturnStops", u"4\r5", 4}, ValueCase{"Negative", u"-12", -12},
        ValueCase{"PlusSign", u"+7", 7}, ValueCase{"SignAfterBlanks", u" - 8", -8},
        ValueCase{"SecondSignStops", u"--5", 0}, ValueCase{"Decimal", u"1.5", 1.5},
        ValueCase{"SecondPointStops", u"1.2.3", 1.2}, ValueCase{"LeadingPoint", u"-.5", -0.5},
        ValueCase{"OnlyAPoint", u".", 0}, ValueCase{"OnlyASign", u"-", 0},
        ValueCase{"LettersStop", u"12abc34", 12}, ValueCase{"NoNumber", u"abc", 0},
        ValueCase{"NoExponent", u"1e5", 1}, ValueCase{"NoHexadecimal", u"0x10", 0},
        ValueCase{"FullWidthDigitsAreNotDigits", u"１２", 0},
        ValueCase{"LeadingZeros", u"000001", 1},
        ValueCase{"FourteenDigitsExact", u"49015420323751", 49015420323751.0},
        ValueCase{"TacFacFollowedBySerial", u"  35693803000001", 35693803000001.0}),
    caseName<ValueCase>);

// 400 nines overflow to infinity with the sign kept, and a 1 after 400 zeros past the point
// underflows to 0.0; neither input makes the call fail.
TEST(TextValue, OverlongNumbersDoNotFail) {
    const QString manyDigits(400, u'9');
    EXPECT_TRUE(std::isinf(textValue(manyDigits)));
    EXPECT_TRUE(std::isinf(textValue(u"-"_s + manyDigits)));
    EXPECT_LT(textValue(u"-"_s + manyDigits), 0);
    EXPECT_EQ(textValue(u"0."_s + QString(400, u'0') + u"1"_s), 0.0);
}

// ---------------------------------------------------------------------------------------------
struct NumberTextCase {
    const char* name;
    qint64 number;
    const char16_t* text;
};

void PrintTo(const NumberTextCase& c, std::ostream* os) {
    *os << c.name;
}

class NumberText : public testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberText, LeadsWithSpaceOrMinus) {
    // Non-negative numbers lead with a space and negative ones with a minus, with no padding
    // beyond that.
    EXPECT_EQ(numberText(GetParam().number), QString::fromUtf16(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, NumberText,
                         testing::Values(NumberTextCase{"Zero", 0, u" 0"},
                                         NumberTextCase{"Small", 3, u" 3"},
                                         NumberTextCase{"Count", 60001, u" 60001"},
                                         NumberTextCase{"Negative", -5, u"-5"}),
                         caseName<NumberTextCase>);

// ---------------------------------------------------------------------------------------------
struct VerifyCase {
    const char* name;
    const char16_t* imei;
    int checksum;
};

void PrintTo(const VerifyCase& c, std::ostream* os) {
    *os << c.name;
}

class Verify : public testing::TestWithParam<VerifyCase> {};

TEST_P(Verify, GivesTheLuhnDigit) {
    // verify takes the first 14 characters, doubles those at odd positions counting from 0, folds
    // doubled values above 9 by subtracting 9, and returns (10 − sum mod 10) mod 10.
    EXPECT_EQ(verify(GetParam().imei), GetParam().checksum);
}

// In the doubled-five row, the 5 at position 13 doubles to 10 and folds to 1, giving 9. Missing,
// letter and full-width characters count as 0, so those three rows equal 35693803000000 and give
// 5. A final 1 adds 2 to that sum, which gives FirstOfBatch its 3. Empty text sums to 0 and gives
// 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Verify,
    testing::Values(VerifyCase{"KnownBody", u"49015420323751", 8},
                    VerifyCase{"FirstOfBatch", u"35693803000001", 3},
                    VerifyCase{"BeforeCarry", u"35693803099999", 0},
                    VerifyCase{"AfterCarry", u"35693803100000", 4},
                    VerifyCase{"DoubledFiveFoldsToOne", u"00000000000005", 9},
                    VerifyCase{"DoubledNineFoldsToNine", u"00000000000009", 1},
                    VerifyCase{"OddPositionNotDoubled", u"50000000000000", 5},
                    VerifyCase{"ShortTextCountsMissingAsZero", u"3569380300000", 5},
                    VerifyCase{"LetterCountsAsZero", u"3569380300000X", 5},
                    VerifyCase{"FullWidthDigitCountsAsZero", u"3569380300000７", 5},
                    VerifyCase{"BeyondFourteenIgnored", u"490154203237519999", 8},
                    VerifyCase{"Empty", u"", 0}),
    caseName<VerifyCase>);

// ---------------------------------------------------------------------------------------------
struct CompletionCase {
    const char* name;
    const char16_t* entry;
    const char16_t* result;
};

void PrintTo(const CompletionCase& c, std::ostream* os) {
    *os << c.name;
}

class SingleNumberBand : public testing::TestWithParam<CompletionCase> {};

TEST_P(SingleNumberBand, CompletesOnlyFullBodies) {
    EXPECT_EQ(completeImei(GetParam().entry), QString::fromUtf16(GetParam().result));
}

// completeImei trims outer spaces, then needs exactly 14 ASCII digits with a non-zero first digit
// and appends verify's digit; anything else gives empty text. All nines also gives empty text,
// while 99999999999998 completes.
INSTANTIATE_TEST_SUITE_P(
    Table, SingleNumberBand,
    testing::Values(CompletionCase{"KnownBody", u"49015420323751", u"490154203237518"},
                    CompletionCase{"SpacesAroundTrimmed", u"  49015420323751 ", u"490154203237518"},
                    CompletionCase{"ThirteenDigits", u"4901542032375", u""},
                    CompletionCase{"FifteenDigits", u"490154203237518", u""},
                    CompletionCase{"LeadingZero", u"01234567890123", u""},
                    CompletionCase{"AllNines", u"99999999999999", u""},
                    CompletionCase{"JustBelowAllNines", u"99999999999998", u"999999999999986"},
                    CompletionCase{"LowestBody", u"10000000000000", u"100000000000009"},
                    CompletionCase{"InnerBlank", u"4901542032375 1", u""},
                    CompletionCase{"TabInside", u"490154203\t23751", u""},
                    CompletionCase{"DecimalPoint", u"490154203237.5", u""},
                    CompletionCase{"Sign", u"+4901542032375", u""},
                    CompletionCase{"Letters", u"4901542032375A", u""},
                    CompletionCase{"Empty", u"", u""}),
    caseName<CompletionCase>);

// ---------------------------------------------------------------------------------------------
struct BoxRuleCase {
    const char* name;
    const char16_t* text;
    qsizetype length;
    BoxVerdict verdict;
    const char16_t* cutText;
};

void PrintTo(const BoxRuleCase& c, std::ostream* os) {
    *os << c.name;
}

class BoxRule : public testing::TestWithParam<BoxRuleCase> {};

TEST_P(BoxRule, KeepsCompletesOrCuts) {
    const BoxOutcome outcome = judgeBoxText(GetParam().text, GetParam().length);
    EXPECT_EQ(outcome.verdict, GetParam().verdict);
    EXPECT_EQ(outcome.cutText, QString::fromUtf16(GetParam().cutText));
}

// Characters are counted with a surrogate pair as one. The verdict is Complete when the trimmed
// text has exactly length characters, Keep below that and Cut above. cutText holds the first
// length characters of the untrimmed text, so "   123456789" cut to 8 keeps "   12345". Tabs count
// as characters.
INSTANTIATE_TEST_SUITE_P(
    Table, BoxRule,
    testing::Values(
        BoxRuleCase{"Short", u"1234567", 8, BoxVerdict::Keep, u""},
        BoxRuleCase{"Exact", u"12345678", 8, BoxVerdict::Complete, u""},
        BoxRuleCase{"ExactAfterTrim", u" 12345678  ", 8, BoxVerdict::Complete, u""},
        BoxRuleCase{"PastedNineDigits", u"123456789", 8, BoxVerdict::Cut, u"12345678"},
        BoxRuleCase{"CutKeepsLeadingSpaces", u"   123456789", 8, BoxVerdict::Cut, u"   12345"},
        BoxRuleCase{"TabCountsAsCharacter", u"123456\t7", 6, BoxVerdict::Cut, u"123456"},
        BoxRuleCase{"ChineseCharacters", u"一二三四五六七", 6, BoxVerdict::Cut, u"一二三四五六"},
        BoxRuleCase{"SurrogatePairsStayWhole", u"😀😀😀😀😀😀😀", 6, BoxVerdict::Cut, u"😀😀😀😀😀😀"},
        BoxRuleCase{"SixEmojiComplete", u"😀😀😀😀😀😀", 6, BoxVerdict::Complete, u""},
        BoxRuleCase{"Empty", u"", 6, BoxVerdict::Keep, u""}),
    caseName<BoxRuleCase>);

TEST(BoxRule, CutTextSettlesAfterOneMoreRun) {
    // The cut re-runs the rule on the shorter text; it must never ask for another cut.
    for (const QString& text : {u"123456789"_s, u"   123456789"_s, u"1 2 3 4 5 6 7 8 9"_s}) {
        const BoxOutcome first = judgeBoxText(text, 8);
        ASSERT_EQ(first.verdict, BoxVerdict::Cut);
        // "1 2 3 4 5 6 7 8 9" has 17 characters and is cut to "1 2 3 4 ". That trims to 7
        // characters, so the second run gives Keep.
        EXPECT_NE(judgeBoxText(first.cutText, 8).verdict, BoxVerdict::Cut);
    }
}

// ---------------------------------------------------------------------------------------------
struct ZeroFillCase {
    const char* name;
    const char16_t* text;
    const char16_t* filled;  // nullptr: left as it is
};

void PrintTo(const ZeroFillCase& c, std::ostream* os) {
    *os << c.name;
}

class ZeroFill : public testing::TestWithParam<ZeroFillCase> {};

TEST_P(ZeroFill, PadsToSixCharacters) {
    const std::optional<QString> filled = zeroFilledSerial(GetParam().text);
    if (GetParam().filled == nullptr) {
        EXPECT_FALSE(filled.has_value());
    } else {
        ASSERT_TRUE(filled.has_value());
        EXPECT_EQ(*filled, QString::fromUtf16(GetParam().filled));
    }
}

// The text is trimmed, then zeros are added at the left up to six characters when 1 to 5 remain.
// "3.5" counts three characters and gets three zeros, while six characters or none give no value.
INSTANTIATE_TEST_SUITE_P(Table, ZeroFill,
                         testing::Values(ZeroFillCase{"One", u"1", u"000001"},
                                         ZeroFillCase{"Two", u"12", u"000012"},
                                         ZeroFillCase{"Five", u"12345", u"012345"},
                                         ZeroFillCase{"TrimmedFirst", u"  5 ", u"000005"},
                                         ZeroFillCase{"Fraction", u"3.5", u"0003.5"},
                                         ZeroFillCase{"SixLeftAlone", u"123456", nullptr},
                                         ZeroFillCase{"EmptyLeftAlone", u"", nullptr},
                                         ZeroFillCase{"BlanksLeftAlone", u"   ", nullptr}),
                         caseName<ZeroFillCase>);

// ---------------------------------------------------------------------------------------------
struct ColumnsCase {
    const char* name;
    double start;
    double end;
    int columns;
};

void PrintTo(const ColumnsCase& c, std::ostream* os) {
    *os << c.name;
}

class MinimumColumns : public testing::TestWithParam<ColumnsCase> {};

TEST_P(MinimumColumns, KeepsColumnsWithin60000Rows) {
    EXPECT_EQ(minimumColumns(GetParam().start, GetParam().end), GetParam().columns);
}

INSTANTIATE_TEST_SUITE_P(Table, MinimumColumns,
                         testing::Values(ColumnsCase{"SingleEntry", 5, 5, 1},
                                         ColumnsCase{"Exactly60000Entries", 1, 60000, 1},
                                         ColumnsCase{"Entry60001", 1, 60001, 2},
                                         ColumnsCase{"WholeSerialRange", 0, 999999, 17},
                                         ColumnsCase{"FractionRoundsToNearest", 1, 60000.7, 2},
                                         ColumnsCase{"EndBelowStart", 7, 3, 1},
                                         ColumnsCase{"EndInfinite", 0, HUGE_VAL, 16667},
                                         // Found by text_value_fuzz: inf - inf is NaN.
                                         ColumnsCase{"BothInfinite", HUGE_VAL, HUGE_VAL, 1}),
                         caseName<ColumnsCase>);

}  // namespace
}  // namespace tallisk
