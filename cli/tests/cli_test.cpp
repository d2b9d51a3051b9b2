// Runs numbrook-cli as a user's script would and checks its files, output
// and exit status.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "numbrook/testing/gtest_files.h"

namespace {

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the driver directly with the given arguments and no shell, so each QString reaches it as
// exactly one argument, even one holding spaces or tabs. It waits up to 120000 ms (two minutes)
// and reads both channels only after the process ends. A crash or signal maps to -1, which matches
// none of the codes 0, 1 or 2 that the tests expect.
CliRun runCli(const QStringList& arguments, const QString& workingDir = QString()) {
    QProcess process;
    if (!workingDir.isEmpty()) process.setWorkingDirectory(workingDir);
    process.start(QStringLiteral(NUMBROOK_CLI_PATH), arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Runs a shell command line with the driver's path in $CLI.
CliRun runShell(const QString& script, const QString& workingDir) {
    QProcess process;
    process.setWorkingDirectory(workingDir);
    // Starts from the test runner's environment so PATH still finds printf, cat, head, mkfifo and
    // md5sum for the scripts.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CLI"), QStringLiteral(NUMBROOK_CLI_PATH));
    process.setProcessEnvironment(env);
    // bash -c runs the whole script, so tests can use pipes, redirections, ulimit, trap and
    // PIPESTATUS. The scripts write "$CLI" instead of having the build path spliced into their
    // text.
    process.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), script});
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

using numbrook::testing_support::readAll;
using numbrook::testing_support::writeFile;

// Converts each UTF-8 literal on its own, so full-width digits, Chinese characters and control
// bytes reach the driver as the Unicode text a user would type.
QStringList args(const std::vector<const char*>& list) {
    QStringList out;
    for (const char* a : list) out << QString::fromUtf8(a);
    return out;
}

// Gives each test its own temporary folder, which is removed with its contents when the fixture is
// destroyed; SetUp stops the test if the folder could not be made.
class CliTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Joins a relative name onto the temporary folder; the name may hold a subfolder, as in
    // "sub/bodies.txt".
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};

struct GenerateCase {
    const char* name;
    std::vector<const char*> options;
    QByteArray expected;
};

// gtest calls this to print a parameter in failure messages, so only the case name appears instead
// of the struct's raw bytes.
void PrintTo(const GenerateCase& c, std::ostream* os) {
    *os << c.name;
}

class GenerateTest : public CliTest, public testing::WithParamInterface<GenerateCase> {};

// The file is seeded with other text first, so an empty expected result shows that the driver
// replaced the file rather than leaving it alone.
TEST_P(GenerateTest, WritesTheExactBytes) {
    const QString out = path("out.txt");
    writeFile(out, "previous content");
    const CliRun run =
        runCli(QStringList{QStringLiteral("generate"), QStringLiteral("--out"), out} +
               args(GetParam().options));
    // Exit code 0 with an empty standard error must hold even in cases that write no numbers, such
    // as a count that is not a number or a separate "-5".
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(readAll(out), GetParam().expected);
    EXPECT_EQ(run.out, QByteArray("数据生成完毕！\n"));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

// Expected lines end in CR LF, and each 14-digit body is followed by its check digit. In
// ThreeInTwoColumns the bodies ...751, ...752 and ...753 get 8, 6 and 4; two items share a line,
// separated by a space, and the short last row keeps its trailing space. CopiesAndStepDown yields
// three lines in all: 100 twice, then 99. In Meid the first item keeps the lowercase text as
// given, with check C, while ABCDE plus 2 = ABCE0 is written in upper case with check 8.
INSTANTIATE_TEST_SUITE_P(
    Settings, GenerateTest,
    testing::Values(
        GenerateCase{"Defaults", {}, "\r\n"},
        GenerateCase{"ThreeInTwoColumns",
                     {"--start", "49015420323751", "--count", "3", "--columns", "2"},
                     "490154203237518 490154203237526\r\n490154203237534 \r\n"},
        GenerateCase{"CountNotANumber", {"--start", "49015420323751", "--count", "abc"}, ""},
        GenerateCase{"FullWidthCount",
                     {"--start", "49015420323751", "--count", "２"},
                     "490154203237518\r\n490154203237526\r\n"},
        GenerateCase{
            "NegativeCountAsSeparateArgument", {"--start", "49015420323751", "--count", "-5"}, ""},
        GenerateCase{"CopiesAndStepDown",
                     {"--start", "00000000000100", "--count", "3", "--copies", "2", "--down"},
                     "000000000001008\r\n000000000001008\r\n000000000000992\r\n"},
        GenerateCase{"Meid",
                     {"--meid", "--start", "af0123450abcde", "--count", "2", "--step", "2"},
                     "af0123450abcdeC\r\nAF0123450ABCE08\r\n"},
        GenerateCase{"ShuffleOfTwo",
                     {"--start", "49015420323751", "--count", "2", "--shuffle"},
                     "490154203237518\r\n490154203237526\r\n"}),
    [](const testing::TestParamInfo<GenerateCase>& info) { return std::string(info.param.name); });

TEST_F(CliTest, ShuffledListKeepsItsItems) {
    const QString out = path("s.txt");
    const CliRun run = runCli(
        args({"generate", "--start", "00000000000000", "--count", "200", "--shuffle", "--out"})
        << out);
    ASSERT_EQ(run.exitCode, 0);
    // Splitting on LF leaves each line with its CR still attached, plus one empty piece after the
    // final line end; takeLast removes that piece and checks it.
    QList<QByteArray> lines = readAll(out).split('\n');
    ASSERT_EQ(lines.takeLast(), QByteArray());
    ASSERT_EQ(lines.size(), 200);
    // The bodies are zero-padded to the same 14 characters, so byte order is numeric order. After
    // sorting, line i must start with body i for 0 to 199, which shows that no item was lost or
    // duplicated by the shuffle.
    std::sort(lines.begin(), lines.end());
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(lines[i].left(14), QByteArray::number(i).rightJustified(14, '0')) << i;
    }
}

// Counting down from body 1 writes 1 (check 8) and then 0 (check 0), and stops there. Only 2 of
// the 5 requested numbers appear, yet the run still exits 0 and states the count in its message.
TEST_F(CliTest, ReachingZeroWarnsAndExitsZero) {
    const QString out = path("z.txt");
    const CliRun run = runCli(
        args({"generate", "--start", "00000000000001", "--count", "5", "--down", "--out"}) << out);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(readAll(out), QByteArray("000000000000018\r\n000000000000000\r\n"));
    EXPECT_EQ(run.out, QByteArray("数据已递减到零，生成在此停止：共写入 2 个号码。\n"));
}

// One check run: the arguments after "check", the expected exit code, and the exact bytes expected
// on each stream.
struct CheckCase {
    const char* name;
    std::vector<const char*> arguments;
    int exitCode;
    QByteArray out;
    QByteArray err;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckTest : public CliTest, public testing::WithParamInterface<CheckCase> {};

// Both streams are compared byte for byte, so a stray message or an extra line end on either one
// fails the case.
TEST_P(CheckTest, PrintsTheCheckCharacterOrTheMessage) {
    const CliRun run = runCli(QStringList{QStringLiteral("check")} + args(GetParam().arguments));
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err.toStdString();
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, GetParam().err);
}

const QByteArray kImeiRejected = "numbrook-cli: 请输入0123456789之内的数！\n";

// The 13-digit Short body prints a bare line end and exits 0. MeidAfterText shows that the option
// may follow the text. After "--", the text "-123" is taken as text and is rejected like any other
// non-digit. A full-width digit is rejected here, even though generate's --count accepts "２".
INSTANTIATE_TEST_SUITE_P(
    Texts, CheckTest,
    testing::Values(CheckCase{"Imei", {"49015420323751"}, 0, "8\n", ""},
                    CheckCase{"Short", {"4901542032375"}, 0, "\n", ""},
                    CheckCase{"Meid", {"--meid", "AF0123450ABCDE"}, 0, "C\n", ""},
                    CheckCase{"MeidAfterText", {"AF0123450ABCDE", "--meid"}, 0, "C\n", ""},
                    CheckCase{"RejectedLetter", {"4901542032375A"}, 1, "", kImeiRejected},
                    CheckCase{"RejectedInMeid",
                              {"--meid", "AG"},
                              1,
                              "",
                              "numbrook-cli: 请输入0123456789ABCDEF之内的字符！\n"},
                    CheckCase{"LeadingMinus", {"--", "-123"}, 1, "", kImeiRejected},
                    CheckCase{"FullWidthDigitRejected", {"４"}, 1, "", kImeiRejected}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// One misuse of the command line: the full argument list, with no subcommand added in front.
struct UsageCase {
    const char* name;
    std::vector<const char*> arguments;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class UsageTest : public CliTest, public testing::WithParamInterface<UsageCase> {};

// Every usage mistake exits 2, prints nothing on standard output, and points the user at --help on
// standard error.
TEST_P(UsageTest, ExitsTwoWithAHint) {
    const CliRun run = runCli(args(GetParam().arguments));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("--help")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

// MissingValue ends with --out and gives it no value. StrayArgument shows that generate takes no
// positional text.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, UsageTest,
    testing::Values(UsageCase{"NoCommand", {}}, UsageCase{"UnknownCommand", {"make"}},
                    UsageCase{"GenerateWithoutOut", {"generate"}},
                    UsageCase{"UnknownOption", {"generate", "--out", "x", "--fast"}},
                    UsageCase{"MissingValue", {"generate", "--out"}},
                    UsageCase{"CompleteWithoutIn", {"complete", "--out", "x"}},
                    UsageCase{"CheckWithoutText", {"check"}},
                    UsageCase{"CheckWithTwoTexts", {"check", "1", "2"}},
                    UsageCase{"StrayArgument", {"generate", "--out", "x", "extra"}}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// The top-level help must name every subcommand and the shuffle and MEID flags.
TEST_F(CliTest, HelpListsTheCommands) {
    const CliRun run = runCli(args({"--help"}));
    EXPECT_EQ(run.exitCode, 0);
    for (const char* word : {"generate", "complete", "check", "--shuffle", "--meid"}) {
        EXPECT_TRUE(run.out.contains(word)) << word;
    }
}

// Only the "numbrook-cli " prefix and the final line end are checked, so any version text in
// between passes.
TEST_F(CliTest, VersionIsPrinted) {
    const CliRun run = runCli(args({"--version"}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith("numbrook-cli ")) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("\n"));
}

// --in and --out name the same file, yet the result is the whole completed list. Line by line: a
// body gets its check digit; the spaces inside "3520 9900 1761 48" are dropped; the empty line and
// the too-short "123" pass through unchanged with their CR LF.
TEST_F(CliTest, CompletesAFileInPlace) {
    const QString file = path("bodies.txt");
    writeFile(file, "49015420323751\r\n3520 9900 1761 48\r\n\r\n123\r\n");
    const CliRun run =
        runCli(args({"complete", "--in"}) << file << QStringLiteral("--out") << file);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QByteArray("处理完毕！\n"));
    EXPECT_EQ(readAll(file), QByteArray("490154203237518\r\n352099001761481\r\n\r\n123\r\n"));
}

// A missing input fails with code 1, names the file on standard error, and creates no output file.
TEST_F(CliTest, MissingInputIsAnErrorAndWritesNothing) {
    const CliRun run = runCli(args({"complete", "--in"})
                              << path("missing.txt") << QStringLiteral("--out") << path("out.txt"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("missing.txt")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("out.txt")));
}

// The folder "no/such" does not exist inside the temporary folder, so the output cannot be opened.
TEST_F(CliTest, UnwritableOutputIsAnError) {
    const CliRun run = runCli(args({"generate", "--out"}) << path("no/such/folder.txt"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("folder.txt")) << run.err.toStdString();
}

// 2147483647 is the largest 32-bit int, and count times copies comes to about 4.6e18 items. The
// run is refused with code 1, and the seeded file still holds "keep".
TEST_F(CliTest, RefusedShuffleWritesNothing) {
    const QString out = path("big.txt");
    writeFile(out, "keep");
    const CliRun run = runCli(
        args({"generate", "--count", "2147483647", "--copies", "2147483647", "--shuffle", "--out"})
        << out);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_EQ(readAll(out), QByteArray("keep"));
}

// A disk that fills during the write: the earlier file stays as it was and
// no temporary file is left behind.
TEST_F(CliTest, FullDiskLeavesTheEarlierFileIntact) {
    writeFile(path("list.txt"), "earlier list\r\n");
    const CliRun run =
        runShell(QStringLiteral("trap '' XFSZ; ulimit -f 64; "
                                "exec \"$CLI\" generate --out list.txt --count 100000"),
                 dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("list.txt")) << run.err.toStdString();
    EXPECT_EQ(readAll(path("list.txt")), QByteArray("earlier list\r\n"));
    // Only list.txt remains, so any temporary file the driver wrote into was removed after the
    // failure.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("list.txt")});
}

// Long runs stream: under an address-space limit far below what a held list
// of six million numbers (or a held 100 MB file) would take, generation and
// completion still finish.
TEST_F(CliTest, LongRunsStayInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space; no address-space "
                    "limit can be set under it";
#endif
    const CliRun run =
        runShell(QStringLiteral("ulimit -v 120000; "
                                "\"$CLI\" generate --out list.txt --start 35693803000000 "
                                "--count 6000000 && "
                                "\"$CLI\" complete --in list.txt --out done.txt"),
                 dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Each generated line is 15 characters plus CR LF, 17 bytes. done.txt has 18 bytes per line,
    // so completion added one character to each of the six million lines.
    EXPECT_EQ(QFileInfo(path("list.txt")).size(), 6'000'000 * 17);
    EXPECT_EQ(QFileInfo(path("done.txt")).size(), 6'000'000 * 18);
}

TEST_F(CliTest, ProgressGoesToStandardErrorOnlyWhenAsked) {
    const QString out = path("p.txt");
    // The second run overwrites the same file. Its standard output must equal the quiet run's, so
    // the progress text appears only on standard error.
    CliRun quiet = runCli(args({"generate", "--count", "200000", "--out"}) << out);
    EXPECT_TRUE(quiet.err.isEmpty());
    CliRun loud = runCli(args({"generate", "--count", "200000", "--progress", "--out"}) << out);
    EXPECT_TRUE(loud.err.contains("progress")) << loud.err.toStdString();
    EXPECT_EQ(loud.out, quiet.out);
}

// ---------------------------------------------------------------------------------------------
// Standard input and output, pipes and devices, through a real shell.

struct PipeCase {
    const char* name;
    const char* script;  // run by bash with pipefail, in the test's folder, the driver in $CLI
    QByteArray out;
    QByteArray err;
};

void PrintTo(const PipeCase& c, std::ostream* os) {
    *os << c.name;
}

class PipeTest : public CliTest, public testing::WithParamInterface<PipeCase> {};

// pipefail makes a failure of the driver on the left of "| cat" fail the whole line, so the exit
// check covers the driver and not just the last command.
TEST_P(PipeTest, DataOnStandardOutputMessagesOnStandardError) {
    const PipeCase& c = GetParam();
    const CliRun run =
        runShell(QStringLiteral("set -o pipefail; ") + QString::fromUtf8(c.script), dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    // Nothing is left behind in the folder but what the script itself made.
    EXPECT_FALSE(QFile::exists(path("-")));
}

// Two items, the bodies ...751 and ...752 with checks 8 and 6, each ending in CR LF as the
// generator writes them.
const QByteArray kTwoItems = "490154203237518\r\n490154203237526\r\n";

// When data goes to standard output ("-" or /dev/stdout), the done message moves to standard
// error; when data goes to a file, the message stays on standard output. Line ends follow the
// input: LF in gives LF out, a lone CR stays CR, and a last line with none gets CR LF. In
// IntoANamedPipe, cat drains the fifo in the background; the driver's status is saved; wait lets
// cat finish; [ -p fifo ] confirms the path is still a pipe before the saved status is returned.
INSTANTIATE_TEST_SUITE_P(
    Streams, PipeTest,
    testing::Values(
        PipeCase{
            "UnixLinesThroughAPipe",
            "printf '49015420323751\\n3520 9900 1761 48\\n' | \"$CLI\" complete -i - -o - | cat",
            "490154203237518\n352099001761481\n", "处理完毕！\n"},
        PipeCase{"LongOptionsThroughAPipe",
                 "printf '49015420323751\\r\\n123' | \"$CLI\" complete --in - --out - | cat",
                 "490154203237518\r\n123\r\n", "处理完毕！\n"},
        PipeCase{"StandardInputFromAFile",
                 "printf 'AF0123450ABCDE\\r' > in.txt; \"$CLI\" complete --meid -i - -o - < in.txt",
                 "AF0123450ABCDEC\r", "处理完毕！\n"},
        PipeCase{"StandardInputToAFile",
                 "printf '49015420323751' | \"$CLI\" complete -i - -o out.txt && cat out.txt",
                 "处理完毕！\n490154203237518\r\n", ""},
        PipeCase{"GenerateIntoAPipe",
                 "\"$CLI\" generate --start 49015420323751 --count 2 -o - | cat", kTwoItems,
                 "数据生成完毕！\n"},
        PipeCase{"DevStdoutIntoAPipe",
                 "\"$CLI\" generate --start 49015420323751 --count 2 -o /dev/stdout | cat",
                 kTwoItems, "数据生成完毕！\n"},
        PipeCase{"DevStdoutIntoAFile",
                 "\"$CLI\" generate --start 49015420323751 --count 2 -o /dev/stdout > list.txt "
                 "&& cat list.txt",
                 kTwoItems, "数据生成完毕！\n"},
        PipeCase{"QuietIntoAPipe",
                 "\"$CLI\" generate -q --start 49015420323751 --count 2 -o - | cat", kTwoItems, ""},
        PipeCase{"QuietIntoAFile",
                 "\"$CLI\" generate --quiet --start 49015420323751 --count 2 -o list.txt && "
                 "cat list.txt",
                 kTwoItems, ""},
        PipeCase{"QuietCompletion",
                 "printf '49015420323751' > in.txt; \"$CLI\" complete -q -i in.txt -o in.txt && "
                 "cat in.txt",
                 "490154203237518\r\n", ""},
        // A named pipe is written in place, never replaced by a file.
        PipeCase{"IntoANamedPipe",
                 "mkfifo fifo; cat fifo > got.txt & "
                 "\"$CLI\" generate --start 49015420323751 --count 2 -o fifo; status=$?; wait; "
                 "[ -p fifo ] && cat got.txt && exit $status",
                 "数据生成完毕！\n" + kTwoItems, ""}),
    [](const testing::TestParamInfo<PipeCase>& info) { return std::string(info.param.name); });

// A reader that stops early: the run ends with a non-zero status, killed by
// SIGPIPE as other tools are, or, where SIGPIPE is ignored, with an error
// naming standard output.
TEST_F(CliTest, ClosedPipeEndsTheRunWithAFailure) {
    // head -c 100 exits after 100 bytes while the driver still has most of 20000000 lines to
    // write. PIPESTATUS[0] returns the driver's status rather than head's.
    const CliRun killed = runShell(
        QStringLiteral("\"$CLI\" generate --count 20000000 -o - | head -c 100 > /dev/null; "
                       "exit ${PIPESTATUS[0]}"),
        dir.path());
    EXPECT_NE(killed.exitCode, 0);
    // An ignored signal stays ignored across exec, so the driver starts with SIGPIPE ignored. Its
    // write then fails with an error, and it must exit 1 with its own message naming standard
    // output.
    const CliRun ignored = runShell(
        QStringLiteral("trap '' PIPE; \"$CLI\" generate --count 20000000 -o - | head -c 100 "
                       "> /dev/null; exit ${PIPESTATUS[0]}"),
        dir.path());
    EXPECT_EQ(ignored.exitCode, 1);
    EXPECT_TRUE(ignored.err.startsWith("numbrook-cli: ")) << ignored.err.toStdString();
    EXPECT_TRUE(ignored.err.contains("standard output")) << ignored.err.toStdString();
}

// Standard output that cannot take the data is a failure like any other file.
TEST_F(CliTest, FullStandardOutputIsAnError) {
    // Writes to /dev/full fail for lack of space, so the driver must notice that the write to
    // standard output failed and exit 1.
    const CliRun run =
        runShell(QStringLiteral("\"$CLI\" generate --count 100000 -o - > /dev/full"), dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("numbrook-cli: ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("standard output")) << run.err.toStdString();
}

// ---------------------------------------------------------------------------------------------
// Start bodies the window's start box would not take.

struct RefusedStartCase {
    const char* name;
    std::vector<const char*> options;
    const char* named;  // the character and position the message names
};

void PrintTo(const RefusedStartCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedStartTest : public CliTest, public testing::WithParamInterface<RefusedStartCase> {};

// A refused --start is a usage error (exit 2) found before the output is touched. The seeded file
// is unchanged, and the message begins with the option's name.
TEST_P(RefusedStartTest, IsAUsageErrorAndWritesNothing) {
    const QString out = path("list.txt");
    writeFile(out, "earlier list\r\n");
    const CliRun run = runCli(QStringList{QStringLiteral("generate"), QStringLiteral("-o"), out} +
                              args(GetParam().options));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith("numbrook-cli: --start: ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(GetParam().named)) << run.err.toStdString();
    EXPECT_EQ(readAll(out), QByteArray("earlier list\r\n"));
}

// Positions count characters from 1, not bytes: the full-width '０' is at 3 and '中' at 1, though
// each takes several UTF-8 bytes. Printable characters appear quoted, while space and tab appear
// as U+0020 and U+0009. A hex letter is refused in IMEI mode; in MEID mode 'G' is refused at
// position 14.
INSTANTIATE_TEST_SUITE_P(
    Bodies, RefusedStartTest,
    testing::Values(
        RefusedStartCase{"LetterInImeiMode", {"--start", "ABCDEFGHIJKLMN"}, "'A' at position 1 "},
        RefusedStartCase{
            "LastLetterInImeiMode", {"--start", "4901542032375A"}, "'A' at position 14 "},
        RefusedStartCase{
            "HexLetterInImeiMode", {"--start", "4901542032375f"}, "'f' at position 14 "},
        RefusedStartCase{"MinusInImeiMode", {"--start", "-4901542032375"}, "'-' at position 1 "},
        RefusedStartCase{"SpaceInImeiMode", {"--start", "4901 542032375"}, "U+0020 at position 5 "},
        RefusedStartCase{"FullWidthDigit", {"--start", "49０1542032375"}, "'０' at position 3 "},
        RefusedStartCase{"ChineseCharacter", {"--start", "中901542032375"}, "'中' at position 1 "},
        RefusedStartCase{
            "ControlCharacter", {"--start", "490154\t2032375"}, "U+0009 at position 7 "},
        RefusedStartCase{
            "NonHexInMeidMode", {"--meid", "--start", "AF0123450ABCDG"}, "'G' at position 14 "}),
    [](const testing::TestParamInfo<RefusedStartCase>& info) {
        return std::string(info.param.name);
    });

// -V works on its own. -h after a subcommand prints that command's help, with the short and long
// forms of each option side by side.
TEST_F(CliTest, ShortOptionsAndVersion) {
    const CliRun version = runCli(args({"-V"}));
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("numbrook-cli ")) << version.out.toStdString();
    const CliRun help = runCli(args({"complete", "-h"}));
    EXPECT_EQ(help.exitCode, 0);
    for (const char* word : {"-o, --out", "-i, --in", "-q, --quiet", "-V, --version"})
        EXPECT_TRUE(help.out.contains(word)) << word;
}

// One convert run. In UnconvertibleReportedInPlace, A0000000002329 splits into A0000000 =
// 2684354560 and 002329 = 9001, printed as 10 and 8 digits: 268435456000009001. In OutOfRange the
// first ten digits, 4294967296 = 2^32, exceed the 32-bit maximum that the message names.
struct ConvertCase {
    const char* name;
    std::vector<const char*> arguments;
    int exitCode;
    QByteArray out;
    QByteArray err;
};

void PrintTo(const ConvertCase& c, std::ostream* os) {
    *os << c.name;
}

class ConvertTest : public CliTest, public testing::WithParamInterface<ConvertCase> {};

// Exit is 1 when any item cannot be converted, but the items that do convert still print in order.
// Each failure goes to standard error as (arguments):1:N, where N counts the command-line texts
// from 1. Grouped decimal splits as 5, 5, 4, 4, then the check digit. Hex input with its check
// character and 19-digit decimal input are both accepted.
TEST_P(ConvertTest, PrintsTheConvertedNumbersAndReportsTheRest) {
    const CliRun run = runCli(QStringList{QStringLiteral("convert")} + args(GetParam().arguments));
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err.toStdString();
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, GetParam().err);
}

// The published examples: MEID AF0123450ABCDE (check character C, decimal
// form 293608736500703710 with Luhn digit 0, pseudo ESN 8016B128), IMEI
// 35-209900-176148-1 and its IMEISV 35-209900-176148-23.
INSTANTIATE_TEST_SUITE_P(
    Forms, ConvertTest,
    testing::Values(
        ConvertCase{
            "Decimal", {"--to", "decimal", "AF0123450ABCDE"}, 0, "293608736500703710\n", ""},
        ConvertCase{"DecimalGroupedWithCheck",
                    {"--to", "decimal", "--check", "--grouped", "af0123450abcdec"},
                    0,
                    "29360 87365 0070 3710 0\n",
                    ""},
        ConvertCase{"HexWithCheck",
                    {"--to", "hex", "--check", "293608736500703710"},
                    0,
                    "AF0123450ABCDEC\n",
                    ""},
        ConvertCase{"HexGrouped",
                    {"--to", "hex", "--grouped", "2936087365007037100"},
                    0,
                    "AF 01 23 45 0A BC DE\n",
                    ""},
        ConvertCase{"PesnFromBothForms",
                    {"--to", "pesn", "AF0123450ABCDE", "293608736500703710"},
                    0,
                    "8016B128\n8016B128\n",
                    ""},
        ConvertCase{"ImeiFromImeisv",
                    {"--to", "imei", "--grouped", "35-209900-176148-23", "35209900176148"},
                    0,
                    "35-209900-176148-1\n35-209900-176148-1\n",
                    ""},
        ConvertCase{"UnconvertibleReportedInPlace",
                    {"--to", "decimal", "AF0123450ABCDE", "AF0123450ABCDE0", "A0000000002329",
                     "4294967296 00000000"},
                    1,
                    "293608736500703710\n268435456000009001\n",
                    "(arguments):1:2: AF0123450ABCDE0: wrong check character, expected C\n"
                    "(arguments):1:4: 4294967296 00000000: bad character \\x20 at position 11, "
                    "expected a decimal digit\n"},
        ConvertCase{"WrongCheckDigitOfAGroupedImei",
                    {"--to", "imei", "35-686800-004141-2"},
                    1,
                    "",
                    "(arguments):1:1: 35-686800-004141-2: wrong check digit, expected 8\n"},
        ConvertCase{"OutOfRange",
                    {"--to", "pesn", "429496729600000000"},
                    1,
                    "",
                    "(arguments):1:1: 429496729600000000: manufacturer code out of range, at most "
                    "4294967295\n"},
        ConvertCase{"ControlCharacterEscaped",
                    {"--to", "imei", "3520990017614\x1b"},
                    1,
                    "",
                    "(arguments):1:1: 3520990017614\\x1B: bad character \\x1B at position 14, "
                    "expected a decimal digit\n"}),
    [](const testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

// These cases reuse UsageTest, so each must still exit 2 with a --help hint. --md5 needs --out,
// pesn takes neither --check nor --grouped, and --in cannot be combined with text.
INSTANTIATE_TEST_SUITE_P(
    ConvertMistakes, UsageTest,
    testing::Values(UsageCase{"WithoutTo", {"convert", "AF0123450ABCDE"}},
                    UsageCase{"UnknownForm", {"convert", "--to", "esn", "AF0123450ABCDE"}},
                    UsageCase{"NothingToConvert", {"convert", "--to", "hex"}},
                    UsageCase{"InAndText", {"convert", "--to", "hex", "--in", "x", "1"}},
                    UsageCase{"Md5WithoutOut", {"convert", "--to", "hex", "--md5", "1"}},
                    UsageCase{"PesnWithCheck", {"convert", "--to", "pesn", "--check", "1"}},
                    UsageCase{"PesnGrouped", {"convert", "--to", "pesn", "--grouped", "1"}},
                    UsageCase{"UnknownOption", {"convert", "--to", "hex", "--fast", "1"}}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

TEST_F(CliTest, ConvertHelpNamesTheForms) {
    const CliRun run = runCli(args({"convert", "--help"}));
    EXPECT_EQ(run.exitCode, 0);
    for (const char* word : {"decimal", "hex", "pesn", "imei", "--grouped", "--md5"})
        EXPECT_TRUE(run.out.contains(word)) << word;
    // The top-level help must also name convert.
    EXPECT_TRUE(runCli(args({"--help"})).out.contains("convert"));
}

// The generator's own MEID list, to decimal and back: the same numbers, and
// the output written with CR LF like the lists.
TEST_F(CliTest, ConvertsTheGeneratorsListBothWays) {
    // The generator writes A0000000FFFFFE, then FFFFFF, then carries to A0000001000000. In
    // decimal, A0000000 is 2684354560 and A0000001 is 2684354561, and the serials are 16777214,
    // 16777215 and 00000000, which gives the three expected lines.
    ASSERT_EQ(runCli(args({"generate", "--meid", "--start", "A0000000FFFFFE", "--count", "3",
                           "--columns", "2", "--out"})
                     << path("meid.txt"))
                  .exitCode,
              0);
    CliRun run = runCli(args({"convert", "--to", "decimal", "--in"})
                        << path("meid.txt") << QStringLiteral("--out") << path("decimal.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // With --out given, convert prints nothing on standard output.
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(readAll(path("decimal.txt")),
              "268435456016777214\r\n268435456016777215\r\n268435456100000000\r\n");
    run = runCli(args({"convert", "--to", "hex", "--check", "--in"})
                 << path("decimal.txt") << QStringLiteral("--out") << path("back.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QByteArray items;
    // simplified() turns the two-column CR LF list into single spaces, so splitting on ' ' yields
    // the three items with their check characters. The back-conversion must write them one per
    // line, each ending in CR LF.
    for (const QByteArray& item : readAll(path("meid.txt")).simplified().split(' '))
        items += item + "\r\n";
    EXPECT_EQ(readAll(path("back.txt")), items);
}

// What people paste together: a byte-order mark, Tallisk's trailing commas,
// tabs, semicolons, CR and LF line ends, hyphens, and standard input.
TEST_F(CliTest, ConvertsAPastedListFromStandardInput) {
    // The BOM bytes come first. The literal is split after them because a hex escape would
    // otherwise swallow the following digit "3".
    writeFile(path("pasted.txt"),
              "\xEF\xBB\xBF"
              "352099001761481,\r\n35-209900-176148-23\t35209900176148;\r"
              "\n\n490154203237518 ,\n");
    const CliRun run =
        runShell(QStringLiteral("\"$CLI\" convert --to imei --in - < pasted.txt"), dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Empty lines and the lone CR produce no output. Separators are trimmed, the IMEISV loses its
    // last two digits, and the bare body gains check digit 1, so the first three lines are the
    // same IMEI.
    EXPECT_EQ(run.out, "352099001761481\n352099001761481\n352099001761481\n490154203237518\n");
}

TEST_F(CliTest, ConvertReportsTheFileLineAndField) {
    writeFile(path("list.txt"), "AF0123450ABCDE\r\n\r\nA0000000002329 A000000000232\r\n");
    const CliRun run =
        runShell(QStringLiteral("\"$CLI\" convert --to pesn --in list.txt"), dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "8016B128\n8051F1AB\n");
    EXPECT_EQ(run.err,
              "list.txt:3:2: A000000000232: bad length 13, expected 14 or 15 "
              "hexadecimal characters or 18 or 19 digits\n");
}

// One unconvertible number anywhere: no output file, the earlier one kept,
// no temporary file and no digest left.
TEST_F(CliTest, ConvertWritesNoPartialOutput) {
    QByteArray list;
    for (int i = 0; i < 200000; ++i) list += "A0000000002329\n";
    list += "A0000000002329X\n";
    writeFile(path("list.txt"), list);
    writeFile(path("out.txt"), "earlier list\r\n");
    const CliRun run = runCli(args({"convert", "--to", "decimal", "--md5", "--in"})
                              << path("list.txt") << QStringLiteral("--out") << path("out.txt"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(":200001:1: A0000000002329X: bad character 'X' at position 15"))
        << run.err.toStdString();
    EXPECT_EQ(readAll(path("out.txt")), "earlier list\r\n");
    // Only the two seeded files remain: no .md5 file and no temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("list.txt"), QStringLiteral("out.txt")}));
}

// Standard output that takes nothing (a full disk behind a redirection):
// the failure is reported, not a run that seems to have gone through.
TEST_F(CliTest, ConvertToAFullStandardOutputIsAnError) {
    // The test is skipped on systems without a /dev/full device.
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    const CliRun run = runShell(
        QStringLiteral("\"$CLI\" convert --to decimal AF0123450ABCDE > /dev/full"), dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("standard output")) << run.err.toStdString();
}

// As with complete, a missing list exits 1, names the file, and creates no output.
TEST_F(CliTest, ConvertOfAMissingListIsAnError) {
    const CliRun run = runCli(args({"convert", "--to", "hex", "--in"})
                              << path("missing.txt") << QStringLiteral("--out") << path("out.txt"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("missing.txt")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("out.txt")));
}

struct DigestCase {
    const char* name;
    const char* script;  // writes the list `file` into the test's folder `sub`
    const char* file;
};

void PrintTo(const DigestCase& c, std::ostream* os) {
    *os << c.name;
}

class DigestTest : public CliTest, public testing::WithParamInterface<DigestCase> {};

// The digest is the list's MD5 in md5sum's format, under the list's own
// name: `md5sum -c` passes in the list's folder.
TEST_P(DigestTest, Md5sumAcceptsTheDigest) {
    // The lists go in the subfolder "sub" so that md5sum -c, run there, finds each one by the bare
    // name its digest records.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    writeFile(path("sub/bodies.txt"), "A0000000002329\r\nAF0123450ABCDE\r\n");
    const CliRun run = runShell(QString::fromUtf8(GetParam().script), dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString list = path("sub/") + QString::fromUtf8(GetParam().file);
    const QByteArray bytes = readAll(list);
    ASSERT_FALSE(bytes.isEmpty());
    // md5sum's line is the hex digest, two spaces, then the name. contains is used instead of
    // startsWith because md5sum's format puts a backslash at the start of the line when the name
    // holds a backslash or a newline.
    const QByteArray expected =
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() + "  ";
    EXPECT_TRUE(readAll(list + QStringLiteral(".md5")).contains(expected));
    // md5sum -c reads every .md5 file in sub and rehashes the list each one names, so a wrong name
    // or digest fails it.
    const CliRun verified = runShell(QStringLiteral("md5sum -c ./*.md5"), path("sub"));
    EXPECT_EQ(verified.exitCode, 0) << verified.out.toStdString() << verified.err.toStdString();
}

// In the last case, the $'…' quoting makes bash create a name holding a real backslash and a real
// newline, which the digest line must encode so that md5sum can still find the file.
INSTANTIATE_TEST_SUITE_P(
    Commands, DigestTest,
    testing::Values(
        DigestCase{"Generate",
                   "\"$CLI\" generate --start 35209900176148 --count 1000 --out sub/list.txt --md5",
                   "list.txt"},
        DigestCase{"Complete",
                   "\"$CLI\" complete --meid --in sub/bodies.txt --out sub/done.txt --md5",
                   "done.txt"},
        DigestCase{"Convert",
                   "\"$CLI\" convert --to decimal --in sub/bodies.txt --out sub/decimal.txt --md5",
                   "decimal.txt"},
        DigestCase{"NameWithBackslashAndNewline",
                   "\"$CLI\" generate --start 1 --count 3 --out $'sub/we\\\\ird\\nname.txt' --md5",
                   "we\\ird\nname.txt"}),
    [](const testing::TestParamInfo<DigestCase>& info) { return std::string(info.param.name); });

// A digest that cannot be written is an error; the list is written all the
// same, and no digest of an earlier list is left beside it.
TEST_F(CliTest, UnwritableDigestIsAnErrorAndTheListStays) {
    // A folder named list.txt.md5 stops the digest from being written as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("list.txt.md5")));
    const CliRun run =
        runCli(args({"generate", "--start", "00000000000000", "--count", "2", "--md5", "--out"})
               << path("list.txt"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("list.txt.md5")) << run.err.toStdString();
    // The list is still written in full: body 0 has check digit 0, and body 1 has 8.
    EXPECT_EQ(readAll(path("list.txt")), "000000000000000\r\n000000000000018\r\n");
}

// When the input is missing, no digest appears beside the output name.
TEST_F(CliTest, FailedRunWritesNoDigest) {
    const CliRun run = runCli(args({"complete", "--md5", "--in"})
                              << path("missing.txt") << QStringLiteral("--out") << path("out.txt"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(QFile::exists(path("out.txt.md5")));
}

}  // namespace
