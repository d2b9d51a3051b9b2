/*
 * Checks the conversions between a MEID value and its 14-character hex and 18-digit decimal forms.
 * It also covers the check characters, the pseudo ESN, and the grouped writers for IMEI, IMEISV
 * and both MEID forms. The writers fill a caller's buffer without a terminator, so each helper
 * sizes a string to the form's length, fills it with '?' and lets the writer overwrite it. A
 * position left unwritten keeps its '?' and fails the comparison. Named parameter tables give the
 * known cases, and random values check that hex and decimal round-trip.
 */
#include "numbrook/number_forms.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace numbrook {
namespace {

std::string hexOf(MeidValue meid) {
    std::string text(kMeidHexLength, '?');
    writeMeidHex(meid, text.data());
    return text;
}

std::string decimalOf(MeidValue meid) {
    std::string text(kMeidDecimalLength, '?');
    writeMeidDecimal(meid, text.data());
    return text;
}

std::string esnText(std::uint32_t esn) {
    std::string text(8, '?');
    writeEsn(esn, text.data());
    return text;
}

// The MEIDs with their forms. The first row is the published example; the
// pseudo ESNs of the others were computed with an independent SHA-1.
struct MeidCase {
    const char* name;
    const char* hex;
    const char* decimal;
    char check;
    char decimalCheck;
    const char* pesn;
};

void PrintTo(const MeidCase& c, std::ostream* os) {
    *os << c.name;
}

class MeidFormsTest : public testing::TestWithParam<MeidCase> {};

// Both parsers must give the same value, and each writer must give the other's form.
// AF0123450ABCDE reads as 293608736500703710: the first eight hex digits, 0xAF012345, are
// 2936087365 in ten digits, and the last six, 0x0ABCDE, are 703710 padded to eight.
TEST_P(MeidFormsTest, EveryFormOfTheSameMeid) {
    const MeidCase& c = GetParam();
    MeidValue fromHex = 0, fromDecimal = 0;
    ASSERT_TRUE(meidFromHex(c.hex, fromHex));
    ASSERT_EQ(meidFromDecimal(c.decimal, fromDecimal), DecimalMeidStatus::Ok);
    EXPECT_EQ(fromHex, fromDecimal);
    EXPECT_EQ(decimalOf(fromHex), c.decimal);
    EXPECT_EQ(hexOf(fromDecimal), c.hex);
    EXPECT_EQ(meidCheckCharacter(c.hex), c.check);
    EXPECT_EQ(luhnCheckDigit(c.decimal), c.decimalCheck);
    EXPECT_EQ(esnText(pseudoEsn(fromHex)), c.pesn);
    PseudoEsnMaker maker;
    // One PseudoEsnMaker object is called twice, so any state left by the first call would show in
    // the second.
    EXPECT_EQ(esnText(maker(fromHex)), c.pesn);
    EXPECT_EQ(esnText(maker(fromHex)), c.pesn) << "a reused hash object gives the same ESN";
}

// Largest puts both decimal parts at their limits. LowestRealManufacturer has manufacturer
// 0xA0000000 = 2684354560 and serial 0x002329 = 9001.
INSTANTIATE_TEST_SUITE_P(
    Known, MeidFormsTest,
    testing::Values(
        MeidCase{"Published", "AF0123450ABCDE", "293608736500703710", 'C', '0', "8016B128"},
        MeidCase{"Zero", "00000000000000", "000000000000000000", '0', '0', "80F28490"},
        MeidCase{"Largest", "FFFFFFFFFFFFFF", "429496729516777215", 'E', '3', "80056C08"},
        MeidCase{"LowestRealManufacturer", "A0000000002329", "268435456000009001", '9', '3',
                 "8051F1AB"}),
    [](const testing::TestParamInfo<MeidCase>& info) { return std::string(info.param.name); });

TEST(MeidFormsTest, HexIsReadInEitherCase) {
    MeidValue upper = 0, lower = 0;
    ASSERT_TRUE(meidFromHex("AF0123450ABCDE", upper));
    ASSERT_TRUE(meidFromHex("af0123450abcde", lower));
    EXPECT_EQ(upper, lower);
    // The check character comes out upper case even for lower-case input.
    EXPECT_EQ(meidCheckCharacter("af0123450abcde"), 'C');
}

TEST(MeidFormsTest, HexRejectsOtherLengthsAndCharacters) {
    // Starts at 7 so that any write made by a failed read is seen.
    MeidValue meid = 7;
    // meidFromHex accepts only exactly 14 hex characters. A check character, a hyphen, a space or
    // a byte outside ASCII makes it fail, unlike classifyNumber.
    for (const char* text : {"", "AF0123450ABCD", "AF0123450ABCDEC", "AF0123450ABCDG",
                             "AF0123450ABCD ", "-F0123450ABCDE", "AF0123450ABCD\xC3"}) {
        EXPECT_FALSE(meidFromHex(text, meid)) << text;
        EXPECT_EQ(meid, 7u) << "left unchanged by " << text;
    }
    // Thirteen characters give no check character, returned as '\0'.
    EXPECT_EQ(meidCheckCharacter("AF0123450ABCD"), '\0');
}

struct DecimalCase {
    const char* name;
    const char* digits;
    DecimalMeidStatus status;
};

void PrintTo(const DecimalCase& c, std::ostream* os) {
    *os << c.name;
}

class DecimalMeidTest : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalMeidTest, ReadsOrNamesTheFault) {
    // meid is only an output target here; the test looks at the status alone.
    MeidValue meid = 0;
    EXPECT_EQ(meidFromDecimal(GetParam().digits, meid), GetParam().status);
}

// Any length other than 18 digits is NotDecimal, including the 19 of a decimal with its check. A
// number too large in both parts names the manufacturer.
INSTANTIATE_TEST_SUITE_P(
    Ranges, DecimalMeidTest,
    testing::Values(
        DecimalCase{"LargestParts", "429496729516777215", DecimalMeidStatus::Ok},
        DecimalCase{"ManufacturerOneOver", "429496729600000000",
                    DecimalMeidStatus::ManufacturerTooLarge},
        DecimalCase{"AllNines", "999999999999999999", DecimalMeidStatus::ManufacturerTooLarge},
        DecimalCase{"SerialOneOver", "000000000016777216", DecimalMeidStatus::SerialTooLarge},
        DecimalCase{"SerialAllNines", "429496729599999999", DecimalMeidStatus::SerialTooLarge},
        DecimalCase{"Letter", "29360873650070371A", DecimalMeidStatus::NotDecimal},
        DecimalCase{"Space", "2936087365 0703710", DecimalMeidStatus::NotDecimal},
        DecimalCase{"Short", "29360873650070371", DecimalMeidStatus::NotDecimal},
        DecimalCase{"WithCheckDigit", "2936087365007037100", DecimalMeidStatus::NotDecimal}),
    [](const testing::TestParamInfo<DecimalCase>& info) { return std::string(info.param.name); });

TEST(MeidFormsTest, RandomValuesSurviveHexToDecimalAndBack) {
    std::mt19937_64 rng(20261213);
    for (int i = 0; i < 200000; ++i) {
        // The mask keeps the low 56 bits, the range 14 hex digits can hold. The fixed seed repeats
        // the same 200000 values on every run.
        const MeidValue meid = rng() & ((MeidValue{1} << 56) - 1);
        MeidValue back = 0;
        ASSERT_EQ(meidFromDecimal(decimalOf(meid), back), DecimalMeidStatus::Ok) << meid;
        ASSERT_EQ(back, meid);
        ASSERT_TRUE(meidFromHex(hexOf(meid), back));
        ASSERT_EQ(back, meid);
    }
}

struct LuhnCase {
    const char* body;
    char check;
};

void PrintTo(const LuhnCase& c, std::ostream* os) {
    *os << c.body;
}

class LuhnTest : public testing::TestWithParam<LuhnCase> {};

// In these cases luhnCheckDigit takes a 14-digit IMEI body or an 18-digit decimal MEID, and a
// 13-digit body gives '\0'.
TEST_P(LuhnTest, GivesTheCheckDigit) {
    EXPECT_EQ(luhnCheckDigit(GetParam().body), GetParam().check);
}

// 35686800004141 ends in 8: written with a 2 as the grouping example of the
// request that brought the grouped forms, it fails its check.
INSTANTIATE_TEST_SUITE_P(Bodies, LuhnTest,
                         testing::Values(LuhnCase{"35209900176148", '1'},
                                         LuhnCase{"49015420323751", '8'},
                                         LuhnCase{"35686800004141", '8'},
                                         LuhnCase{"293608736500703710", '0'},
                                         LuhnCase{"3520990017614", '\0'}));

struct GroupCase {
    const char* name;
    // A plain function pointer, so the MEID writers that also take a check character are wrapped
    // in captureless lambdas below. A check of '\0' appends none.
    std::size_t (*write)(std::string_view, char*);
    const char* text;
    const char* grouped;
};

void PrintTo(const GroupCase& c, std::ostream* os) {
    *os << c.name;
}

class GroupedTest : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupedTest, WritesTheGroups) {
    // Every writer here must fit in kMaxGroupedLength characters; the returned count says how many
    // were written.
    char out[kMaxGroupedLength];
    const std::size_t n = GetParam().write(GetParam().text, out);
    EXPECT_EQ(std::string(out, n), GetParam().grouped);
}

// IMEI groups are 2-6-6-1 and IMEISV groups 2-6-6-2, joined with hyphens. Hex MEIDs go in pairs
// and decimal MEIDs in 5-5-4-4, both joined with spaces, with the check as a last group when one
// is given.
INSTANTIATE_TEST_SUITE_P(
    Forms, GroupedTest,
    testing::Values(
        GroupCase{"Imei", writeGroupedImei, "352099001761481", "35-209900-176148-1"},
        GroupCase{"Imeisv", writeGroupedImeisv, "3520990017614823", "35-209900-176148-23"},
        GroupCase{"MeidHex",
                  [](std::string_view t, char* o) { return writeGroupedMeidHex(t, '\0', o); },
                  "AF0123450ABCDE", "AF 01 23 45 0A BC DE"},
        GroupCase{"MeidHexWithCheck",
                  [](std::string_view t, char* o) { return writeGroupedMeidHex(t, 'C', o); },
                  "AF0123450ABCDE", "AF 01 23 45 0A BC DE C"},
        GroupCase{"MeidDecimal",
                  [](std::string_view t, char* o) { return writeGroupedMeidDecimal(t, '\0', o); },
                  "293608736500703710", "29360 87365 0070 3710"},
        GroupCase{"MeidDecimalWithCheck",
                  [](std::string_view t, char* o) { return writeGroupedMeidDecimal(t, '0', o); },
                  "293608736500703710", "29360 87365 0070 3710 0"}),
    [](const testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace numbrook
