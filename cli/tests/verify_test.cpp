// numbrook-cli verify run as a process on lists written into a folder of
// its own, the generator's and Tallisk's lists among them.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

#include "cli_process.h"
#include "numbrook/testing/gtest_files.h"

namespace {

using numbrook::cli_testing::ProcessRun;
using numbrook::cli_testing::runCliIn;
using numbrook::testing_support::writeFile;

// Describes one run of verify: which files to write into the temporary folder, which arguments
// follow "verify", what standard input to feed, and the exit code and exact standard output
// expected back.
struct VerifyCase {
    const char* name;
    // Pairs of file name and raw bytes, written in this order before the process starts, so the
    // same bytes reach the command however odd the name is.
    std::vector<std::pair<const char*, QByteArray>> files;
    QStringList arguments;  // after "verify"
    int exitCode;
    // The whole expected standard output, compared byte for byte, summary line included.
    QByteArray out;
    // Empty by default, so only the cases that read "-" need to set it.
    QByteArray input = {};  // standard input
};

// Lets a failure message name the parameter by its case name instead of dumping every field of the
// struct.
void PrintTo(const VerifyCase& c, std::ostream* os) {
    *os << c.name;
}

class VerifyCommandTest : public testing::TestWithParam<VerifyCase> {};

// Every case runs the command in a fresh temporary folder, so names such as "a.txt" never clash
// between cases and a duplicate can only come from the case's own files.
TEST_P(VerifyCommandTest, PrintsEveryProblemAndTheSummary) {
    const VerifyCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& [name, content] : c.files)
        writeFile(dir.filePath(QString::fromUtf8(name)), content);
    // Builds the argument list with "verify" first, then the case's own arguments, and passes the
    // case's input as the process's standard input.
    const ProcessRun run =
        runCliIn(dir.path(), QStringList{QStringLiteral("verify")} + c.arguments, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode) << run;
    // Comparing as std::string gives a readable diff of the two outputs when they differ.
    EXPECT_EQ(run.out.toStdString(), c.out.toStdString());
    // Stays empty in every case, the failing ones included, so problems with the numbers go to
    // standard output only.
    EXPECT_TRUE(run.err.isEmpty()) << run;
}

const QByteArray kMixed =
    "490154203237518\r\n"
    "35-209900-176148-1,352099001761480;12345 \r\n"
    "4901542032375X\n"
    "35209900176148\r"
    "3520990017614823\n"
    "\xEF\xBC\x91\n"
    "490154203237518\n";

// Starts with a space and is appended after "N numbers: N" (the count of ok numbers), so every
// case that has only ok IMEIs shares this zero tail.
const char kImeiSummary[] =
    " ok, 0 imeisv, 0 wrong-check, 0 missing-check, 0 bad-length, 0 bad-character, 0 "
    "duplicate\n";

// The last argument names each generated test after the case, so the names must stay valid test
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Lists, VerifyCommandTest,
    testing::Values(
        VerifyCase{"AllValid",
                   {{"a.txt",
                     "\xEF\xBB\xBF"
                     "490154203237518 352099001761481 \r\n"}},
                   {QStringLiteral("a.txt")},
                   0,
                   QByteArray("2 numbers: 2") + kImeiSummary},
        VerifyCase{"EveryImeiVerdict",
                   {{"a.txt", kMixed}},
                   {QStringLiteral("a.txt")},
                   1,
                   "a.txt:2:2: 352099001761480: wrong check digit, expected 1\n"
                   "a.txt:2:3: 12345: bad length 5, expected 14, 15 or 16 digits\n"
                   "a.txt:3:1: 4901542032375X: bad character 'X' at position 14, expected a "
                   "decimal digit\n"
                   "a.txt:4:1: 35209900176148: missing check digit, it is 1\n"
                   "a.txt:5:1: 3520990017614823: duplicate of line 2\n"
                   "a.txt:6:1: \xEF\xBC\x91: bad character \\xEF at position 1, expected a "
                   "decimal digit\n"
                   "a.txt:7:1: 490154203237518: duplicate of line 1\n"
                   "9 numbers: 2 ok, 0 imeisv, 1 wrong-check, 1 missing-check, 1 bad-length, 2 "
                   "bad-character, 2 duplicate\n"},
        VerifyCase{"EveryMeidVerdict",
                   {{"m.txt",
                     "AF0123450ABCDEC af0123450abcde 293608736500703710 AF0123450ABCDE1\n"
                     "2936087365007037101 429496729600000000 000000000016777216\n"
                     "35209900176148 A0000000002329 AF0123450ABCDG 123\n"
                     "A0-0000-0000-2329-9\n"}},
                   {QStringLiteral("--meid"), QStringLiteral("m.txt")},
                   1,
                   "m.txt:1:2: af0123450abcde: missing check character, it is C\n"
                   "m.txt:1:3: 293608736500703710: duplicate of line 1\n"
                   "m.txt:1:4: AF0123450ABCDE1: wrong check character, expected C\n"
                   "m.txt:2:1: 2936087365007037101: wrong check character, expected 0\n"
                   "m.txt:2:2: 429496729600000000: manufacturer code out of range, at most "
                   "4294967295\n"
                   "m.txt:2:3: 000000000016777216: serial number out of range, at most 16777215\n"
                   "m.txt:3:1: 35209900176148: decimal digits only: in the IMEI range, whose "
                   "check digit is 1\n"
                   "m.txt:3:2: A0000000002329: missing check character, it is 9\n"
                   "m.txt:3:3: AF0123450ABCDG: bad character 'G' at position 14, expected a "
                   "hexadecimal digit\n"
                   "m.txt:3:4: 123: bad length 3, expected 14 or 15 hexadecimal characters or 18 "
                   "or 19 digits\n"
                   "m.txt:4:1: A0-0000-0000-2329-9: duplicate of line 3\n"
                   "12 numbers: 1 ok, 0 decimal, 2 wrong-check, 2 missing-check, 1 bad-length, 1 "
                   "bad-character, 2 out-of-range, 1 imei-range, 2 duplicate\n"},
        VerifyCase{"DuplicatesAcrossFiles",
                   {{"a.txt", "490154203237518\n"}, {"b.txt", "\n49-015420-323751-8\n"}},
                   {QStringLiteral("a.txt"), QStringLiteral("b.txt")},
                   1,
                   "b.txt:2:1: 49-015420-323751-8: duplicate of a.txt:1\n"
                   "2 numbers: 1 ok, 0 imeisv, 0 wrong-check, 0 missing-check, 0 bad-length, 0 "
                   "bad-character, 1 duplicate\n"},
        VerifyCase{"CopiesExpected",
                   {{"a.txt", "490154203237518 490154203237518 \r\n490154203237518 \r\n"}},
                   {QStringLiteral("--copies"), QStringLiteral("2"), QStringLiteral("a.txt")},
                   1,
                   "a.txt:2:1: 490154203237518: duplicate of line 1\n"
                   "3 numbers: 2 ok, 0 imeisv, 0 wrong-check, 0 missing-check, 0 bad-length, 0 "
                   "bad-character, 1 duplicate\n"},
        VerifyCase{"AllCopiesExpected",
                   {{"a.txt", "490154203237518 490154203237518 \r\n"}},
                   {QStringLiteral("--copies"), QStringLiteral("2"), QStringLiteral("a.txt")},
                   0,
                   QByteArray("2 numbers: 2") + kImeiSummary},
        VerifyCase{"StandardInput",
                   {{"a.txt", "490154203237518\n"}},
                   {QStringLiteral("a.txt"), QStringLiteral("-")},
                   1,
                   "-:1:2: 490154203237518: duplicate of a.txt:1\n"
                   "3 numbers: 2 ok, 0 imeisv, 0 wrong-check, 0 missing-check, 0 bad-length, 0 "
                   "bad-character, 1 duplicate\n",
                   "352099001761481 490154203237518"},
        VerifyCase{"ControlBytesShownEscaped",
                   {{"a.txt", "12\x1B[2J\x7F\r\n"}},
                   {QStringLiteral("a.txt")},
                   1,
                   "a.txt:1:1: 12\\x1B[2J\\x7F: bad character \\x1B at position 3, expected a "
                   "decimal digit\n"
                   "1 number: 0 ok, 0 imeisv, 0 wrong-check, 0 missing-check, 0 bad-length, 1 "
                   "bad-character, 0 duplicate\n"},
        VerifyCase{"EmptyList",
                   {{"a.txt", ""}},
                   {QStringLiteral("a.txt")},
                   0,
                   QByteArray("0 numbers: 0") + kImeiSummary},
        VerifyCase{"Csv",
                   {{"odd,\"name.txt", "490154203237518 12\"3 35209900176148\n490154203237518\n"}},
                   {QStringLiteral("--csv"), QStringLiteral("odd,\"name.txt")},
                   1,
                   "file,line,field,number,verdict,detail\r\n"
                   "\"odd,\"\"name.txt\",1,1,490154203237518,ok,\r\n"
                   "\"odd,\"\"name.txt\",1,2,\"12\"\"3\",bad-character,3\r\n"
                   "\"odd,\"\"name.txt\",1,3,35209900176148,missing-check,1\r\n"
                   "\"odd,\"\"name.txt\",2,1,490154203237518,duplicate,1\r\n"},
        VerifyCase{"CsvMeidAndSeveralFiles",
                   {{"a.txt", "293608736500703710\n"},
                    {"b,c.txt", "AF0123450ABCDEC 35209900176148 429496729600000000 af-0123\n"}},
                   {QStringLiteral("--meid"), QStringLiteral("--csv"), QStringLiteral("a.txt"),
                    QStringLiteral("b,c.txt")},
                   1,
                   "file,line,field,number,verdict,detail\r\n"
                   "a.txt,1,1,293608736500703710,decimal,\r\n"
                   "\"b,c.txt\",1,1,AF0123450ABCDEC,duplicate,a.txt:1\r\n"
                   "\"b,c.txt\",1,2,35209900176148,imei-range,1\r\n"
                   "\"b,c.txt\",1,3,429496729600000000,out-of-range,manufacturer\r\n"
                   "\"b,c.txt\",1,4,af-0123,bad-length,6\r\n"},
        VerifyCase{"CsvImeisv",
                   {{"a.txt", "3520990017614823\n"}},
                   {QStringLiteral("--csv"), QStringLiteral("a.txt")},
                   0,
                   "file,line,field,number,verdict,detail\r\n"
                   "a.txt,1,1,3520990017614823,imeisv,\r\n"}),
    [](const testing::TestParamInfo<VerifyCase>& info) { return std::string(info.param.name); });

// Runs the command in one temporary folder per test, either through verify() with "verify" put
// first, or through run() with the arguments given as they are.
class VerifyRunTest : public testing::Test {
protected:
    // A failed ASSERT here stops the test before any file is written into a folder that could not
    // be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    ProcessRun verify(const QStringList& arguments) {
        return runCliIn(dir.path(), QStringList{QStringLiteral("verify")} + arguments);
    }
    ProcessRun run(const QStringList& arguments) { return runCliIn(dir.path(), arguments); }
    QTemporaryDir dir;
};

// A file that cannot be read is named on standard error while the files after it are still
// checked. The duplicate in b.txt points past it to a.txt, and "; 1 file not read" is added to the
// summary.
TEST_F(VerifyRunTest, AnUnreadableFileIsNamedAndTheOthersChecked) {
    writeFile(dir.filePath(QStringLiteral("a.txt")), "490154203237518\n");
    writeFile(dir.filePath(QStringLiteral("b.txt")), "490154203237518\n");
    const ProcessRun result =
        verify({QStringLiteral("a.txt"), QStringLiteral("missing.txt"), QStringLiteral("b.txt")});
    EXPECT_EQ(result.exitCode, 1) << result;
    EXPECT_EQ(result.err.toStdString(), "numbrook-cli: missing.txt: No such file or directory\n");
    EXPECT_EQ(result.out.toStdString(),
              "b.txt:1:1: 490154203237518: duplicate of a.txt:1\n"
              "2 numbers: 1 ok, 0 imeisv, 0 wrong-check, 0 missing-check, 0 bad-length, 0 "
              "bad-character, 1 duplicate; 1 file not read\n");
}

// A missing file list, a copy count of 0, a copy count that is not a number and an unknown option
// each exit with 2, print nothing on standard output and end the error with the help hint.
TEST_F(VerifyRunTest, UsageErrorsExitWithTwo) {
    for (const QStringList& arguments :
         {QStringList{},
          QStringList{QStringLiteral("--copies"), QStringLiteral("0"), QStringLiteral("a.txt")},
          QStringList{QStringLiteral("--copies"), QStringLiteral("two"), QStringLiteral("a.txt")},
          QStringList{QStringLiteral("--frobnicate"), QStringLiteral("a.txt")}}) {
        const ProcessRun result = verify(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_TRUE(result.err.startsWith("numbrook-cli: ")) << result;
        EXPECT_TRUE(result.err.endsWith("Try 'numbrook-cli --help' for more information.\n"));
    }
}

// Help for the command goes to standard output with exit code 0, and the top-level help also lists
// the verify synopsis.
TEST_F(VerifyRunTest, HelpDescribesTheCommand) {
    const ProcessRun result = verify({QStringLiteral("--help")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.startsWith("Usage: numbrook-cli verify")) << result;
    EXPECT_TRUE(run({QStringLiteral("--help")}).out.contains("numbrook-cli verify [--meid]"));
}

// Progress goes to standard error, which the test only checks for ending at 100%.
TEST_F(VerifyRunTest, ProgressReachesAHundredPercent) {
    writeFile(dir.filePath(QStringLiteral("a.txt")), "490154203237518\n");
    const ProcessRun result = verify({QStringLiteral("--progress"), QStringLiteral("a.txt")});
    EXPECT_EQ(result.exitCode, 0) << result;
    EXPECT_TRUE(result.err.endsWith("progress: 100%\n")) << result;
}

// The generator's own lists, columns and copies included, and Tallisk's
// imei.csv are read as they are written.
TEST_F(VerifyRunTest, TheSystemsOwnListsAreClean) {
    // Generates a shuffled IMEI list in 7 columns with 3 copies; verifying it with the matching
    // --copies must report no problem at all.
    ASSERT_EQ(
        run({QStringLiteral("generate"), QStringLiteral("--out"), QStringLiteral("i.txt"),
             QStringLiteral("--start"), QStringLiteral("35693803000000"), QStringLiteral("--count"),
             QStringLiteral("1000"), QStringLiteral("--columns"), QStringLiteral("7"),
             QStringLiteral("--copies"), QStringLiteral("3"), QStringLiteral("--shuffle")})
            .exitCode,
        0);
    // An MEID list from the generator must pass with --meid as written.
    ASSERT_EQ(
        run({QStringLiteral("generate"), QStringLiteral("--meid"), QStringLiteral("--out"),
             QStringLiteral("m.txt"), QStringLiteral("--start"), QStringLiteral("A1000000FFFFF0"),
             QStringLiteral("--count"), QStringLiteral("500")})
            .exitCode,
        0);
    // Each line ends with a comma, so the last field is empty; empty fields are skipped, which
    // leaves 3 numbers.
    writeFile(dir.filePath(QStringLiteral("imei.csv")),
              "490154203237518,352099001761481,\r\n356938030000005,\r\n");

    ProcessRun result =
        verify({QStringLiteral("--copies"), QStringLiteral("3"), QStringLiteral("i.txt")});
    EXPECT_EQ(result.exitCode, 0) << result;
    EXPECT_TRUE(result.out.startsWith("1000 numbers: 1000 ok,")) << result;
    result = verify({QStringLiteral("--meid"), QStringLiteral("m.txt")});
    EXPECT_EQ(result.exitCode, 0) << result;
    EXPECT_TRUE(result.out.startsWith("500 numbers: 500 ok,")) << result;
    result = verify({QStringLiteral("imei.csv")});
    EXPECT_EQ(result.exitCode, 0) << result;
    EXPECT_TRUE(result.out.startsWith("3 numbers: 3 ok,")) << result;

    // The same list twice: every number of the second is a duplicate.
    result = verify({QStringLiteral("imei.csv"), QStringLiteral("imei.csv")});
    EXPECT_EQ(result.exitCode, 1) << result;
    // The same file given twice is still read twice, and the second reading names the first by
    // file and line even though the file name is the same.
    EXPECT_TRUE(result.out.contains("imei.csv:2:1: 356938030000005: duplicate of imei.csv:2\n"));
}

}  // namespace
