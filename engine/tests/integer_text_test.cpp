/*
 * Tests ReadEditInteger, which takes text in the code page and returns the integer at its start.
 * Each parameterized case converts UTF-8 text with codepage::fromUnicode first, the same road
 * window text takes. The cases expect leading blanks to be skipped and an optional sign to be
 * read. Digits of either width are read until the first other character, and input with no number
 * gives 0. Values past the int32 limits saturate at those limits. One further test passes raw
 * bytes directly.
 */
#include "numbrook/integer_text.h"

#include <gtest/gtest.h>

#include "numbrook/code_page.h"

namespace numbrook {
namespace {

struct ReadCase {
    const char* name;
    const char* utf8Text;
    std::int32_t expected;
};

// Prints only the case name, so a failing case is listed by name rather than by a dump of its
// fields.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadEditIntegerTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadEditIntegerTest, ReadsTheLeadingNumber) {
    // The window's road: its Unicode text in the code page.
    EXPECT_EQ(ReadEditInteger(codepage::fromUnicode(QString::fromUtf8(GetParam().utf8Text))),
              GetParam().expected);
}

// The fourth argument names each instance after its name field, so every name must be unique and a
// valid test-name identifier.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadEditIntegerTest,
    testing::Values(ReadCase{"Plain", "25", 25}, ReadCase{"Empty", "", 0},
                    ReadCase{"NotANumber", "abc", 0}, ReadCase{"TrailingText", "12abc", 12},
                    ReadCase{"LeadingBlanks", "  \t7", 7}, ReadCase{"Negative", "-3", -3},
                    ReadCase{"Plus", "+4", 4}, ReadCase{"SignOnly", "-", 0},
                    ReadCase{"InnerBlankEnds", "1 2", 1}, ReadCase{"FullWidthDigit", "５", 5},
                    ReadCase{"FullWidthNumber", "１２３", 123},
                    ReadCase{"FullWidthMinus", "－４２", -42}, ReadCase{"FullWidthPlus", "＋８", 8},
                    ReadCase{"IdeographicSpace", "\u3000\u30009", 9},
                    ReadCase{"MixedWidths", "1２3", 123}, ReadCase{"ChineseEnds", "12三4", 12},
                    ReadCase{"Max", "2147483647", 2147483647},
                    ReadCase{"AboveMaxSaturates", "2147483648", 2147483647},
                    ReadCase{"FarAboveMaxSaturates", "99999999999999999999999", 2147483647},
                    ReadCase{"Min", "-2147483648", -2147483647 - 1},
                    ReadCase{"BelowMinSaturates", "-2147483649", -2147483647 - 1}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The bytes go straight to ReadEditInteger without fromUnicode; reading must stop after the 7 and
// ignore the byte that follows it.
TEST(ReadEditInteger, LoneLeadByteAtTheEnd) {
    EXPECT_EQ(ReadEditInteger("7\xA3"), 7);
}

}  // namespace
}  // namespace numbrook
