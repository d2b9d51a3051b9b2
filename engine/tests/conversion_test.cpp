/*
 * Tests NumberConverter on single numbers, the wording describe gives for each fault, and
 * ListConversion writing lists to files or devices. Each single-number row names either the exact
 * output or the fault, position and expected character. The list tests check output order, counts,
 * and the reports made through the callback. They also check that a failed run leaves an earlier
 * file untouched and no temporary file behind, and that a long list from disk matches converting
 * its numbers one at a time.
 */
#include "numbrook/conversion.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "numbrook/testing/gtest_files.h"

namespace numbrook {
namespace {

using testing_support::readAll;
using testing_support::writeFile;

// A row expects failure exactly when converted is null; fault, position and expected must then
// match the problem, with 0 and '\0' where the fault carries neither.
struct ConvertCase {
    const char* name;
    NumberForm form;
    bool check;
    bool grouped;
    const char* number;
    const char* converted;              // nullptr: not convertible
    std::optional<ConvertFault> fault;  // when not convertible
    std::uint32_t position = 0;
    char expected = '\0';
};

void PrintTo(const ConvertCase& c, std::ostream* os) {
    *os << c.name;
}

// A row that must convert; fault stays empty and is never read because converted is set.
ConvertCase ok(const char* name, NumberForm form, bool check, bool grouped, const char* number,
               const char* converted) {
    return {name, form, check, grouped, number, converted, std::nullopt};
}

// A row that must fail, with check and grouped off, so only the input text and the form choose the
// fault.
ConvertCase bad(const char* name, NumberForm form, const char* number, ConvertFault fault,
                std::uint32_t position = 0, char expected = '\0') {
    return {name, form, false, false, number, nullptr, fault, position, expected};
}

class ConvertTest : public testing::TestWithParam<ConvertCase> {};

// Each row builds its own converter from form, check and grouped; a returned length of 0 means the
// number could not be converted.
TEST_P(ConvertTest, ConvertsOrNamesTheFault) {
    const ConvertCase& c = GetParam();
    ConvertOptions options;
    options.form = c.form;
    options.check = c.check;
    options.grouped = c.grouped;
    NumberConverter converter(options);
    char out[kMaxConvertedLength];
    ConvertProblem problem;
    const std::size_t n = converter.convert(c.number, out, problem);
    if (c.converted != nullptr) {
        EXPECT_EQ(std::string(out, n), c.converted);
        return;
    }
    // On an unexpected success this stops the row and prints what was written, so the fault fields
    // are not compared.
    ASSERT_EQ(n, 0u) << std::string(out, n);
    EXPECT_EQ(problem.fault, *c.fault);
    EXPECT_EQ(problem.position, c.position);
    EXPECT_EQ(problem.expected, c.expected);
}

using F = NumberForm;
using E = ConvertFault;

// Decimal output groups as 5-5-4-4 digits with the check digit as a fifth group, hex groups in
// pairs, and IMEI groups 2-6-6-1. A trailing check character on the input is accepted and dropped.
// For a wrong check, expected holds the right character and position is 0. Lengths count
// characters without hyphens: AF-0123-450AB has 11. Character positions count from 1 and include
// hyphens: in AF-01234G0ABCDE the G is ninth.
INSTANTIATE_TEST_SUITE_P(
    Forms, ConvertTest,
    testing::Values(
        // The published MEID in every form and from every input form.
        ok("HexToDecimal", F::Decimal, false, false, "AF0123450ABCDE", "293608736500703710"),
        ok("HexWithCheckToDecimal", F::Decimal, false, false, "AF0123450ABCDEC",
           "293608736500703710"),
        ok("LowerCaseToDecimal", F::Decimal, false, false, "af0123450abcdec", "293608736500703710"),
        ok("DecimalWithCheckDigit", F::Decimal, true, false, "AF0123450ABCDE",
           "2936087365007037100"),
        ok("DecimalGrouped", F::Decimal, false, true, "AF0123450ABCDE", "29360 87365 0070 3710"),
        ok("DecimalGroupedWithCheck", F::Decimal, true, true, "AF0123450ABCDE",
           "29360 87365 0070 3710 0"),
        ok("DecimalToDecimal", F::Decimal, false, false, "2936087365007037100",
           "293608736500703710"),
        ok("DecimalToHex", F::Hex, false, false, "293608736500703710", "AF0123450ABCDE"),
        ok("DecimalWithCheckToHex", F::Hex, false, false, "2936087365007037100", "AF0123450ABCDE"),
        ok("HexWithCheck", F::Hex, true, false, "293608736500703710", "AF0123450ABCDEC"),
        ok("HexUpperCased", F::Hex, false, false, "af0123450abcde", "AF0123450ABCDE"),
        ok("HexGrouped", F::Hex, false, true, "293608736500703710", "AF 01 23 45 0A BC DE"),
        ok("HexGroupedWithCheck", F::Hex, true, true, "293608736500703710",
           "AF 01 23 45 0A BC DE C"),
        ok("PesnFromHex", F::Pesn, false, false, "AF0123450ABCDE", "8016B128"),
        ok("PesnFromDecimal", F::Pesn, false, false, "293608736500703710", "8016B128"),
        ok("PesnFromHexWithCheck", F::Pesn, false, false, "af0123450abcdeC", "8016B128"),
        ok("HyphensIgnored", F::Decimal, false, false, "AF-0123450-ABCDE-C", "293608736500703710"),
        ok("ImeiFromImeisv", F::Imei, false, false, "3520990017614823", "352099001761481"),
        ok("ImeiFromGroupedImeisv", F::Imei, false, false, "35-209900-176148-23",
           "352099001761481"),
        ok("ImeiFromBody", F::Imei, false, false, "35209900176148", "352099001761481"),
        ok("ImeiFromImei", F::Imei, false, false, "352099001761481", "352099001761481"),
        ok("ImeiGrouped", F::Imei, false, true, "3520990017614823", "35-209900-176148-1"),
        ok("ImeiCheckChangesNothing", F::Imei, true, false, "35209900176148", "352099001761481"),
        // What cannot be converted.
        bad("WrongHexCheck", F::Decimal, "AF0123450ABCDE0", E::WrongCheck, 0, 'C'),
        bad("WrongDecimalCheck", F::Hex, "2936087365007037101", E::WrongCheck, 0, '0'),
        bad("WrongImeiCheck", F::Imei, "352099001761482", E::WrongCheck, 0, '1'),
        bad("GroupingExampleWithWrongCheck", F::Imei, "35-686800-004141-2", E::WrongCheck, 0, '8'),
        bad("MeidTooShort", F::Decimal, "AF0123450ABCD", E::BadLength, 13),
        bad("MeidSixteen", F::Pesn, "AF0123450ABCDEC0", E::BadLength, 16),
        bad("MeidFarTooLong", F::Hex, "12345678901234567890123", E::BadLength, 23),
        bad("LengthWithoutHyphens", F::Decimal, "AF-0123-450AB", E::BadLength, 11),
        bad("Empty", F::Decimal, "", E::BadLength, 0),
        bad("OnlyHyphens", F::Imei, "---", E::BadLength, 0),
        bad("HexBadCharacter", F::Decimal, "AF0123450ABCDG", E::BadCharacter, 14),
        bad("HexBadCheckCharacter", F::Decimal, "AF0123450ABCDEG", E::BadCharacter, 15),
        bad("PositionCountsHyphens", F::Decimal, "AF-01234G0ABCDE", E::BadCharacter, 9),
        bad("DecimalFormWithLetter", F::Hex, "29360873650070371A", E::BadCharacter, 18),
        bad("ManufacturerOutOfRange", F::Hex, "429496729600000000", E::ManufacturerOutOfRange),
        bad("SerialOutOfRange", F::Pesn, "000000000016777216", E::SerialOutOfRange),
        bad("ImeiTooShort", F::Imei, "3520990017614", E::BadLength, 13),
        bad("ImeiTooLong", F::Imei, "35209900176148231", E::BadLength, 17),
        bad("ImeiHexLetter", F::Imei, "3520990017614A", E::BadCharacter, 14),
        bad("ImeiFullWidthDigit", F::Imei, "35209900176\xEF\xBC\x91", E::BadCharacter, 12)),
    [](const testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

// Pairs an unconvertible number with the exact text describe must give for the converter's form.
struct MessageCase {
    const char* name;
    NumberForm form;
    const char* number;
    const char* message;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class ConvertMessageTest : public testing::TestWithParam<MessageCase> {};

// Only form is set, so check and grouped keep their defaults; the conversion must fail before
// describe is asked for text.
TEST_P(ConvertMessageTest, SaysWhatWouldBeRight) {
    ConvertOptions options;
    options.form = GetParam().form;
    NumberConverter converter(options);
    char out[kMaxConvertedLength];
    ConvertProblem problem;
    ASSERT_EQ(converter.convert(GetParam().number, out, problem), 0u);
    EXPECT_EQ(describe(problem, GetParam().form), QString::fromUtf8(GetParam().message));
}

// The check wording follows the input: a hex input names a check character, and decimal or IMEI
// inputs name a check digit. Length 17 is counted without hyphens. The position of G in
// AF-0123450ABCDG is 15 because the hyphen counts. A carriage return is shown as \x0D rather than
// quoted.
INSTANTIATE_TEST_SUITE_P(
    Faults, ConvertMessageTest,
    testing::Values(
        MessageCase{"WrongCheckCharacter", F::Decimal, "AF0123450ABCDE0",
                    "wrong check character, expected C"},
        MessageCase{"WrongCheckDigit", F::Hex, "2936087365007037101",
                    "wrong check digit, expected 0"},
        MessageCase{"WrongImeiCheckDigit", F::Imei, "35-686800-004141-2",
                    "wrong check digit, expected 8"},
        MessageCase{"BadLengthMeid", F::Pesn, "AF0123450ABCD",
                    "bad length 13, expected 14 or 15 hexadecimal characters or 18 or 19 digits"},
        MessageCase{"BadLengthImei", F::Imei, "35-209900-176148-231",
                    "bad length 17, expected 14, 15 or 16 digits"},
        MessageCase{"BadCharacter", F::Hex, "AF-0123450ABCDG",
                    "bad character 'G' at position 15, expected a hexadecimal digit"},
        MessageCase{"UnprintableCharacter", F::Imei, "3520990017614\r",
                    "bad character \\x0D at position 14, expected a decimal digit"},
        MessageCase{"Manufacturer", F::Hex, "429496729600000000",
                    "manufacturer code out of range, at most 4294967295"},
        MessageCase{"Serial", F::Pesn, "000000000016777216",
                    "serial number out of range, at most 16777215"}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// One callback report, with the number copied out of its string_view so it outlives the callback.
struct Reported {
    QString source;
    std::uint64_t line;
    std::uint64_t field;
    std::string number;
    QString message;
};

// Each test gets a fresh temporary directory, checked in SetUp, and collects every report from the
// conversion's callback in order.
class ListConversionTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Converts `numbers` (each on a line of its own) into `output`.
    ConversionResult run(OutputTarget& output, const std::vector<std::string>& numbers,
                         ConvertOptions options = {}) {
        ListConversion conversion(
            output, options,
            [this](const NumberPlace& place, std::string_view number, const QString& message) {
                reported.push_back(
                    {place.source, place.line, place.field, std::string(number), message});
            });
        // A failing open is returned as the run's result, and no number is added.
        if (auto failure = conversion.open()) return *failure;
        std::uint64_t line = 0;
        // Each number is its own line of list.txt, in field 1, with lines counted from 1, so a
        // report's line is the number's index plus one.
        for (const std::string& number : numbers)
            conversion.add(number, QStringLiteral("list.txt"), ++line, 1);
        return conversion.finish();
    }

    QTemporaryDir dir;
    std::vector<Reported> reported;
};

// The line end option follows every number, the last included. The third input, fifteen hex
// characters with a check character, converts like the others.
TEST_F(ListConversionTest, WritesOneLinePerNumberInOrder) {
    OutputTarget output = OutputTarget::file(path("out.txt"));
    ConvertOptions options;
    options.lineEnd = "\r\n";
    const ConversionResult result =
        run(output, {"AF0123450ABCDE", "A0000000002329", "FFFFFFFFFFFFFFE"}, options);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.converted, 3u);
    EXPECT_EQ(readAll(path("out.txt")),
              "293608736500703710\r\n268435456000009001\r\n429496729516777215\r\n");
    EXPECT_TRUE(reported.empty());
}

// Two of the four numbers fail: one with a wrong check character and XYZ. The run completes yet
// does not succeed, and the earlier contents of the file survive.
TEST_F(ListConversionTest, AnUnconvertibleNumberKeepsTheEarlierFile) {
    writeFile(path("out.txt"), "earlier list\r\n");
    OutputTarget output = OutputTarget::file(path("out.txt"));
    const ConversionResult result =
        run(output, {"AF0123450ABCDE", "AF0123450ABCDE0", "A0000000002329", "XYZ"});
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.status, RunStatus::Completed);
    EXPECT_EQ(result.converted, 2u);
    EXPECT_EQ(result.unconvertible, 2u);
    EXPECT_EQ(readAll(path("out.txt")), "earlier list\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.txt")})
        << "no temporary file is left";
    ASSERT_EQ(reported.size(), 2u) << "every unconvertible number is reported, not only the first";
    EXPECT_EQ(reported[0].line, 2u);
    EXPECT_EQ(reported[0].number, "AF0123450ABCDE0");
    EXPECT_EQ(reported[0].message, QStringLiteral("wrong check character, expected C"));
    EXPECT_EQ(reported[1].line, 4u);
    EXPECT_EQ(reported[1].source, QStringLiteral("list.txt"));
}

// With a failed number, a file that did not exist beforehand is not created either.
TEST_F(ListConversionTest, NoFileIsCreatedWhenANumberFails) {
    OutputTarget output = OutputTarget::file(path("new.txt"));
    const ConversionResult result = run(output, {"AF0123450ABCDE", "1"});
    EXPECT_FALSE(result.succeeded());
    EXPECT_FALSE(QFile::exists(path("new.txt")));
}

// Unlike a file, the device receives the numbers that converted even though "bad" fails between
// them.
TEST_F(ListConversionTest, ADeviceGetsEveryConvertedNumber) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    OutputTarget output = OutputTarget::device(buffer, QStringLiteral("standard output"));
    ConvertOptions options;
    options.form = NumberForm::Pesn;
    const ConversionResult result =
        run(output, {"AF0123450ABCDE", "bad", "A0000000002329"}, options);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(buffer.data(), "8016B128\n8051F1AB\n");
    EXPECT_EQ(reported.size(), 1u);
}

// A directory that does not exist makes the run WriteFailed with a nonempty reason, although the
// number itself converts.
TEST_F(ListConversionTest, AnUnwritableFileIsAWriteFailure) {
    OutputTarget output = OutputTarget::file(path("missing/out.txt"));
    const ConversionResult result = run(output, {"AF0123450ABCDE"});
    EXPECT_EQ(result.status, RunStatus::WriteFailed);
    EXPECT_FALSE(result.reason.isEmpty());
}

// The observer must receive exactly the bytes that end up in the file, here hex with a check
// character, one number per line.
TEST_F(ListConversionTest, TheObserverSeesTheCommittedBytes) {
    OutputTarget output = OutputTarget::file(path("out.txt"));
    QByteArray seen;
    output.observeBytes([&](std::string_view bytes) {
        seen.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    });
    ConvertOptions options;
    options.form = NumberForm::Hex;
    options.check = true;
    ASSERT_TRUE(run(output, {"293608736500703710", "268435456000009001"}, options).succeeded());
    EXPECT_EQ(seen, "AF0123450ABCDEC\nA00000000023299\n");
    EXPECT_EQ(readAll(path("out.txt")), seen);
}

// Lists long enough to be converted on two threads, with unconvertible
// numbers in both halves of a batch: the output and the reports keep the
// input's order, and match converting the numbers one by one.
class ListFileConversionTest : public ListConversionTest,
                               public testing::WithParamInterface<NumberForm> {};

// Builds 150,000 random MEIDs in hex, every third with its check character appended. BAD tokens
// replace the numbers at i = 7, 40007, 80007 and 120007. A hyphen goes after the first two
// characters at i = 11, 50011 and 100011.
TEST_P(ListFileConversionTest, MatchesConvertingOneByOne) {
    QByteArray list;
    std::vector<std::string> numbers;
    // A fixed seed gives the same numbers and separators on every run.
    std::mt19937_64 rng(15);
    const char* separators[] = {" ", "\t", ",", ";", "\r\n", "\n", "\r"};
    for (int i = 0; i < 150000; ++i) {
        std::string number(kMeidHexLength, '0');
        // The mask keeps the random value within 56 bits before it is written as hex.
        writeMeidHex(rng() & ((MeidValue{1} << 56) - 1), number.data());
        if (i % 3 == 0) number += meidCheckCharacter(number);
        if (i % 40000 == 7) number = "BAD" + std::to_string(i);
        if (i % 50000 == 11) number = number.substr(0, 2) + "-" + number.substr(2);
        numbers.push_back(number);
        // The separators cover spaces, tabs, commas, semicolons and all three line endings between
        // numbers.
        list += QByteArray::fromStdString(number) + separators[rng() % 7];
    }
    writeFile(path("list.txt"), list);

    // Expected output and reports come from one converter with the same options, so the list path
    // is compared with single conversion rather than fixed text.
    ConvertOptions options;
    options.form = GetParam();
    NumberConverter single(options);
    QByteArray expected;
    std::vector<std::string> expectedReports;
    for (const std::string& number : numbers) {
        char out[kMaxConvertedLength];
        ConvertProblem problem;
        const std::size_t n = single.convert(number, out, problem);
        if (n == 0)
            expectedReports.push_back(number);
        else
            expected += QByteArray(out, static_cast<qsizetype>(n)) + '\n';
    }

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    OutputTarget output = OutputTarget::device(buffer, QStringLiteral("standard output"));
    ListConversion conversion(
        output, options,
        [this](const NumberPlace& place, std::string_view number, const QString& message) {
            reported.push_back(
                {place.source, place.line, place.field, std::string(number), message});
        });
    ASSERT_FALSE(conversion.open());
    ListReader reader(path("list.txt"), 4096);
    ASSERT_FALSE(reader.open());
    std::uint64_t lastDone = 0;
    // Progress must never go backwards, must always give the list's byte size as the total, and
    // must end at that size.
    const auto failure = conversion.addList(
        reader, QStringLiteral("list.txt"), [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_GE(done, lastDone);
            EXPECT_EQ(total, static_cast<std::uint64_t>(list.size()));
            lastDone = done;
        });
    ASSERT_FALSE(failure);
    const ConversionResult result = conversion.finish();
    // Every number is either converted or reported, none dropped or counted twice.
    EXPECT_EQ(result.converted + result.unconvertible, numbers.size());
    EXPECT_EQ(buffer.data(), expected);
    ASSERT_EQ(reported.size(), expectedReports.size());
    for (std::size_t i = 0; i < reported.size(); ++i)
        EXPECT_EQ(reported[i].number, expectedReports[i]);
    EXPECT_EQ(lastDone, static_cast<std::uint64_t>(list.size()));
}

// Runs once for Decimal and once for Pesn, naming each instance after its form.
INSTANTIATE_TEST_SUITE_P(Forms, ListFileConversionTest,
                         testing::Values(NumberForm::Decimal, NumberForm::Pesn),
                         [](const testing::TestParamInfo<NumberForm>& info) {
                             return std::string(info.param == NumberForm::Pesn ? "Pesn"
                                                                               : "Decimal");
                         });

TEST_F(ListConversionTest, ReportsTheLineAndFieldOfAListNumber) {
    writeFile(path("list.txt"),
              "\xEF\xBB\xBF"
              "AF0123450ABCDEC \r\n\r\nA0000000002329,AF0123450ABCDE0,\r\n");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    OutputTarget output = OutputTarget::device(buffer, QStringLiteral("standard output"));
    ListConversion conversion(
        output, {},
        [this](const NumberPlace& place, std::string_view number, const QString& message) {
            reported.push_back(
                {place.source, place.line, place.field, std::string(number), message});
        });
    ASSERT_FALSE(conversion.open());
    ListReader reader(path("list.txt"));
    ASSERT_FALSE(reader.open());
    ASSERT_FALSE(conversion.addList(reader, QStringLiteral("list.txt")));
    EXPECT_FALSE(conversion.finish().succeeded());
    EXPECT_EQ(buffer.data(), "293608736500703710\n268435456000009001\n");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].line, 3u);
    EXPECT_EQ(reported[0].field, 2u);
    EXPECT_EQ(reported[0].number, "AF0123450ABCDE0");
}

// A token of 300 digits followed by 100 hyphens is reported as bad length 300, since hyphens are
// not counted. As with any failure, no output file appears.
TEST_F(ListConversionTest, ATokenCutByTheReaderIsABadLength) {
    writeFile(path("list.txt"), QByteArray(300, '1') + QByteArray(100, '-') + "\n");
    OutputTarget output = OutputTarget::file(path("out.txt"));
    ListConversion conversion(
        output, {},
        [this](const NumberPlace& place, std::string_view number, const QString& message) {
            reported.push_back(
                {place.source, place.line, place.field, std::string(number), message});
        });
    ASSERT_FALSE(conversion.open());
    ListReader reader(path("list.txt"));
    ASSERT_FALSE(reader.open());
    ASSERT_FALSE(conversion.addList(reader, QStringLiteral("list.txt")));
    EXPECT_FALSE(conversion.finish().succeeded());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].message.startsWith(QStringLiteral("bad length 300,")))
        << reported[0].message.toStdString();
    EXPECT_FALSE(QFile::exists(path("out.txt")));
}

}  // namespace
}  // namespace numbrook
