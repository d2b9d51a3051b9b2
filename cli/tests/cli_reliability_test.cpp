// Faults and hostile input through numbrook-cli. A run that fails must say
// which file and why, exit with 1, and leave its folder exactly as it was:
// earlier files byte for byte, no temporary file. A run that goes through
// must not crash or hang, whatever the option texts or the file's bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <string>

#include "numbrook/testing/gtest_files.h"
#include "numbrook/testing/hostile_texts.h"

namespace {

// One run's outcome. exitCode stays -1 when a signal ended the run, and both streams also stay
// empty when it ran past its time.
struct CliRun {
    bool finished = false;  // neither killed by a signal nor hanging
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Lets gtest print a whole run, with both streams, after a failed expectation.
std::ostream& operator<<(std::ostream& os, const CliRun& run) {
    return os << "exit " << run.exitCode << (run.finished ? "" : " (crashed or hung)")
              << ", stdout: " << run.out.toStdString() << ", stderr: " << run.err.toStdString();
}

// How a run is started: plainly, with a file-size limit that fails writes
// the way a full disk does (SIGXFSZ ignored, so the write returns an error),
// or with the run's folder mounted read-only in a mount namespace of its own.
enum class Jail { None, FileSizeLimit, ReadOnlyFolder };

// Passed to bash's ulimit -f, which counts 1024-byte blocks, so writes stop at 1 MiB. 100000
// generated numbers of 15 characters plus CR LF need 1,700,000 bytes, well past that.
constexpr int kFileSizeLimitKb = 1024;

// Runs numbrook-cli in `folder`; the arguments never pass through a shell.
CliRun runCli(const QStringList& arguments, const QString& folder, Jail jail = Jail::None,
              int timeoutMs = 120000) {
    // Every script ends in exec, so the process QProcess waits on becomes numbrook-cli itself, and
    // the exit status and streams it collects are the driver's own.
    QString script;
    switch (jail) {
        case Jail::None:
            script = QStringLiteral("exec \"$CLI\" \"$@\"");
            break;
        case Jail::FileSizeLimit:
            // The empty trap sets SIGXFSZ to ignored, which survives exec, so a write over the
            // limit returns an error instead of killing the driver.
            script = QStringLiteral("trap '' XFSZ; ulimit -f %1; exec \"$CLI\" \"$@\"")
                         .arg(kFileSizeLimitKb);
            break;
        case Jail::ReadOnlyFolder:
            // As root, a private mount namespace bind-mounts the working folder onto itself and
            // remounts it read-only for this run alone. The inner sh gets the folder as $0 and the
            // driver's arguments as $@. Without root the driver starts plainly, and the test
            // clears the folder's write bit instead.
            script = QStringLiteral(
                "if [ \"$(id -u)\" = 0 ]; then "
                "exec unshare --mount --propagation private sh -c "
                "'mount --bind \"$0\" \"$0\" && mount -o remount,ro,bind \"$0\" && "
                "exec \"$CLI\" \"$@\"' \"$PWD\" \"$@\"; "
                "else exec \"$CLI\" \"$@\"; fi");
            break;
    }
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CLI"), QStringLiteral(NUMBROOK_CLI_PATH));
    process.setProcessEnvironment(env);
    // $0 of the bash script is numbrook-cli and the test's arguments follow as $@, so they reach
    // the driver word for word, whatever quotes, blanks or dashes they hold.
    process.start(
        QStringLiteral("/bin/bash"),
        QStringList{QStringLiteral("-c"), script, QStringLiteral("numbrook-cli")} + arguments);
    CliRun run;
    // A run still going after timeoutMs is killed and waited for, then reported with finished
    // false and no output.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = run.finished ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Whether this machine can give a run a read-only folder: as root through a
// private read-only bind mount (permission bits do not stop root), otherwise
// through the permission bits themselves.
bool readOnlyFoldersWork(const QString& folder) {
    // Without root, the permission bits always give a read-only folder. As root, the probe
    // succeeds only when the namespace and the bind mount work and touch then fails inside the
    // folder.
    if (::geteuid() != 0) return true;
    return QProcess::execute(
               QStringLiteral("unshare"),
               {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("mount --bind \"$0\" \"$0\" && mount -o remount,ro,bind \"$0\" && "
                               "! touch \"$0/probe\" 2>/dev/null"),
                folder}) == 0;
}

using numbrook::testing_support::HostileText;
using numbrook::testing_support::hostileText;
using numbrook::testing_support::hostileTexts;
using numbrook::testing_support::readAll;
using numbrook::testing_support::Snapshot;
using numbrook::testing_support::snapshot;
using numbrook::testing_support::writeFile;

// The IMEI check digit the simple way: every byte counts, non-digits as 0.
char imeiCheck(std::string_view body) {
    // Bodies shorter than 14 bytes have no check character and give NUL. Every byte at an odd
    // index is doubled and folded below 10. For 49015420323751 the undoubled digits sum to 22 and
    // the doubled ones to 30, so 52 gives the check digit 8, as in kEarlierList.
    if (body.size() < 14) return '\0';
    unsigned long long sum = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const unsigned v = (body[i] >= '0' && body[i] <= '9') ? unsigned(body[i] - '0') : 0;
        const unsigned d = i % 2 ? 2 * v : v;
        sum += d > 9 ? d - 9 : d;
    }
    return char('0' + (10 - sum % 10) % 10);
}

// Converts from UTF-8, so non-ASCII literals reach the driver as their Unicode characters.
QStringList args(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* a : list) out << QString::fromUtf8(a);
    return out;
}

// Each test gets a fresh temporary folder, removed with the test; SetUp stops the test when the
// folder could not be made.
class CliFolder : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// ---------------------------------------------------------------------------------------------
// Injected faults: each run fails with a message naming the file and changes nothing at all.

const QByteArray kEarlierList = "earlier list 490154203237518\r\n";
// Two bodies, the second with blanks between its digit groups. Written by earlierFiles, they give
// each fault earlier data that must survive.
const QByteArray kBodies = "49015420323751\r\n3520 9900 1761 48\r\n";

// One injected fault. prepare fills the folder, the arguments run inside the given jail, and the
// error must mention namedFile. needsUnprivilegedUser marks faults made of permission bits, which
// root ignores.
struct FaultCase {
    const char* name;
    std::function<void(const QString& folder)> prepare;
    QStringList arguments;
    Jail jail;
    const char* namedFile;  // must appear in the error message
    bool needsUnprivilegedUser = false;
};

void earlierFiles(const QString& folder) {
    // Both files exist before each run, so the snapshot holds earlier data the failed run must
    // leave intact.
    writeFile(folder + QStringLiteral("/list.txt"), kEarlierList);
    writeFile(folder + QStringLiteral("/bodies.txt"), kBodies);
}

// Enough input that completing it passes the file-size limit.
void largeBodies(const QString& folder) {
    earlierFiles(folder);
    QByteArray bodies;
    // 100000 lines of 16 bytes each; completion adds one check character per line, so the output
    // needs about 1.7 MB and passes the 1 MiB limit.
    for (int i = 0; i < 100000; ++i) bodies += "35693803" + QByteArray::number(100000 + i) + "\r\n";
    writeFile(folder + QStringLiteral("/bodies.txt"), bodies);
}

// Test names come from the case's name field rather than from its bytes or function.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultTest : public CliFolder, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, FailsNamingTheFileAndChangesNothing) {
    const FaultCase& c = GetParam();
    // Permission-bit faults do not fail for root, so such a run would go through and the
    // expectations below would not hold.
    if (c.needsUnprivilegedUser && ::geteuid() == 0) {
        // scripts/unprivileged-tests.sh reruns the tests that skip with these words as nobody.
        GTEST_SKIP() << "needs an unprivileged user: permission bits do not stop root";
    }
    if (c.jail == Jail::ReadOnlyFolder && !readOnlyFoldersWork(dir.path())) {
        GTEST_SKIP() << "running as root without mount namespaces: no read-only folder to be had";
    }
    c.prepare(dir.path());
    // Without root, the folder loses its write bit only after prepare has written the earlier
    // files; the snapshot then records the folder as the driver will find it.
    if (c.jail == Jail::ReadOnlyFolder && ::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    const Snapshot before = snapshot(dir.path());

    const CliRun run = runCli(c.arguments, dir.path(), c.jail);

    // Write permission comes back before the final snapshot is read and before the temporary
    // folder is removed.
    if (c.jail == Jail::ReadOnlyFolder) {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 1) << run;
    // Errors go to standard error only, so a failed run leaves standard output empty.
    EXPECT_TRUE(run.out.isEmpty()) << run;
    EXPECT_TRUE(run.err.startsWith("numbrook-cli: ")) << run;
    EXPECT_TRUE(run.err.contains(c.namedFile)) << run;
    // A write cut short by the full disk still comes with the system's reason.
    EXPECT_FALSE(run.err.contains("Unknown error")) << run;
    // The snapshot comparison covers both the earlier files byte for byte and the absence of any
    // leftover temporary file.
    EXPECT_EQ(snapshot(dir.path()), before) << "the folder changed: " << run;
}

// 100000 numbers from a fixed start: large enough to pass the file-size limit in the disk-full
// cases, small enough for the other faults.
QStringList generateArgs(std::initializer_list<const char*> more) {
    return args({"generate", "--start", "49015420323751", "--count", "100000"}) + args(more);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    testing::Values(
        FaultCase{"GenerateIntoMissingFolder", earlierFiles,
                  generateArgs({"--out", "missing/list.txt"}), Jail::None, "missing/list.txt"},
        FaultCase{"CompleteIntoMissingFolder", earlierFiles,
                  args({"complete", "--in", "bodies.txt", "--out", "missing/done.txt"}), Jail::None,
                  "missing/done.txt"},
        FaultCase{"GenerateIntoReadOnlyFolder", earlierFiles, generateArgs({"--out", "list.txt"}),
                  Jail::ReadOnlyFolder, "list.txt"},
        FaultCase{"GenerateNewFileInReadOnlyFolder", earlierFiles,
                  generateArgs({"--out", "new.txt"}), Jail::ReadOnlyFolder, "new.txt"},
        FaultCase{"CompleteIntoReadOnlyFolder", earlierFiles,
                  args({"complete", "--in", "bodies.txt", "--out", "list.txt"}),
                  Jail::ReadOnlyFolder, "list.txt"},
        FaultCase{"CompleteInPlaceInReadOnlyFolder", earlierFiles,
                  args({"complete", "--in", "bodies.txt", "--out", "bodies.txt"}),
                  Jail::ReadOnlyFolder, "bodies.txt"},
        FaultCase{"GenerateOverReadOnlyFile",
                  [](const QString& folder) {
                      earlierFiles(folder);
                      QFile::setPermissions(folder + QStringLiteral("/list.txt"), QFile::ReadOwner);
                  },
                  generateArgs({"--out", "list.txt"}), Jail::None, "list.txt", true},
        FaultCase{"GenerateFillsTheDisk", earlierFiles, generateArgs({"--out", "list.txt"}),
                  Jail::FileSizeLimit, "list.txt"},
        FaultCase{"ShuffledGenerateFillsTheDisk", earlierFiles,
                  generateArgs({"--shuffle", "--out", "list.txt"}), Jail::FileSizeLimit,
                  "list.txt"},
        FaultCase{"ManyColumnsFillTheDisk", earlierFiles,
                  generateArgs({"--columns", "1000", "--out", "list.txt"}), Jail::FileSizeLimit,
                  "list.txt"},
        FaultCase{"CompleteFillsTheDisk", largeBodies,
                  args({"complete", "--in", "bodies.txt", "--out", "list.txt"}),
                  Jail::FileSizeLimit, "list.txt"},
        FaultCase{"CompleteInPlaceFillsTheDisk", largeBodies,
                  args({"complete", "--in", "bodies.txt", "--out", "bodies.txt"}),
                  Jail::FileSizeLimit, "bodies.txt"},
        FaultCase{"CompleteFromMissingInput", earlierFiles,
                  args({"complete", "--in", "gone.txt", "--out", "list.txt"}), Jail::None,
                  "gone.txt"},
        FaultCase{"CompleteFromAFolder",
                  [](const QString& folder) {
                      earlierFiles(folder);
                      QDir(folder).mkdir(QStringLiteral("folder.txt"));
                  },
                  args({"complete", "--in", "folder.txt", "--out", "list.txt"}), Jail::None,
                  "folder.txt"},
        // Opens, then fails on the first read: the process's own memory at address 0.
        FaultCase{"CompleteFromInputThatFailsToRead", earlierFiles,
                  args({"complete", "--in", "/proc/self/mem", "--out", "list.txt"}), Jail::None,
                  "/proc/self/mem"},
        FaultCase{"CompleteFromUnreadableInput",
                  [](const QString& folder) {
                      earlierFiles(folder);
                      QFile::setPermissions(folder + QStringLiteral("/bodies.txt"),
                                            QFile::WriteOwner);
                  },
                  args({"complete", "--in", "bodies.txt", "--out", "list.txt"}), Jail::None,
                  "bodies.txt", true},
        FaultCase{"GenerateOntoAFolder",
                  [](const QString& folder) {
                      earlierFiles(folder);
                      QDir(folder).mkdir(QStringLiteral("out.txt"));
                      writeFile(folder + QStringLiteral("/out.txt/inside.txt"), "inside");
                  },
                  generateArgs({"--out", "out.txt"}), Jail::None, "out.txt"},
        FaultCase{"CompleteOntoAFolder",
                  [](const QString& folder) {
                      earlierFiles(folder);
                      QDir(folder).mkdir(QStringLiteral("out.txt"));
                  },
                  args({"complete", "--in", "bodies.txt", "--out", "out.txt"}), Jail::None,
                  "out.txt"},
        FaultCase{"CompleteOntoItsFolder", earlierFiles,
                  args({"complete", "--in", "bodies.txt", "--out", "."}), Jail::None, "."}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Counts and copies at the top of the 32-bit range.

struct HugeCase {
    const char* name;
    QStringList options;
    bool shuffle;
};

void PrintTo(const HugeCase& c, std::ostream* os) {
    *os << c.name;
}

class HugeRunTest : public CliFolder, public testing::WithParamInterface<HugeCase> {};

// With the shuffle the whole list would have to be held: refused before
// anything is written. Without it, the list streams until the disk is full.
TEST_P(HugeRunTest, IsRefusedOrStoppedByTheFullDisk) {
    // Machines with more than 64 GB of physical memory might hold the shuffled list, so the
    // refusal cannot be counted on there.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (double(pages) * double(pageSize) > 64e9) {
        GTEST_SKIP() << "this machine could hold the shuffled list";
    }
    writeFile(path(QStringLiteral("list.txt")), kEarlierList);
    const Snapshot before = snapshot(dir.path());
    QStringList arguments = args({"generate", "--start", "00000000000000", "--out", "list.txt"});
    arguments += GetParam().options;
    if (GetParam().shuffle) arguments << QStringLiteral("--shuffle");

    // Stopping takes a moment; going on with two billion copies after the
    // disk is full took more than half a minute.
    const CliRun run = runCli(arguments, dir.path(), Jail::FileSizeLimit, 15000);

    EXPECT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_TRUE(run.out.isEmpty()) << run;
    // A shuffled run is refused for its size before anything is written, so its message names a
    // count instead of the file. The unshuffled ones stream until the limit and name list.txt.
    if (GetParam().shuffle) {
        EXPECT_TRUE(run.err.contains("2147483647") || run.err.contains("4611686014132420609"))
            << "the refusal names the size of the list: " << run;
    } else {
        EXPECT_TRUE(run.err.contains("list.txt")) << run;
    }
    EXPECT_EQ(snapshot(dir.path()), before) << run;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, HugeRunTest,
    testing::Values(HugeCase{"CountShuffled", args({"--count", "2147483647"}), true},
                    HugeCase{"CopiesShuffled", args({"--count", "1", "--copies", "2147483647"}),
                             true},
                    HugeCase{"CountAndCopiesShuffled",
                             args({"--count", "2147483647", "--copies", "2147483647"}), true},
                    HugeCase{"SaturatedCountShuffled", args({"--count", "99999999999999"}), true},
                    HugeCase{"Count", args({"--count", "2147483647"}), false},
                    HugeCase{"CountAndCopies",
                             args({"--count", "2147483647", "--copies", "2147483647"}), false},
                    HugeCase{"CountInOneRow",
                             args({"--count", "2147483647", "--columns", "2147483647"}), false},
                    HugeCase{"CountWithHugeStep",
                             args({"--count", "2147483647", "--step", "2147483647"}), false}),
    [](const testing::TestParamInfo<HugeCase>& info) { return std::string(info.param.name); });

// Three values, with copies and columns at the 32-bit maximum, still finish under the file-size
// limit with status 0. The file holds exactly three numbers, each followed by a space, on one line
// ended by CR LF.
TEST_F(CliFolder, HugeCopiesOfAFewValuesWriteOnlyTheCount) {
    const CliRun run =
        runCli(args({"generate", "--start", "49015420323751", "--count", "3", "--copies",
                     "2147483647", "--columns", "2147483647", "--out", "list.txt"}),
               dir.path(), Jail::FileSizeLimit);
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(readAll(path(QStringLiteral("list.txt"))),
              QByteArray("490154203237518 490154203237518 490154203237518 \r\n"));
}

// ---------------------------------------------------------------------------------------------
// Hostile texts in every box-like option.

struct OptionCase {
    const char* name;
    const char* option;
};

void PrintTo(const OptionCase& o, std::ostream* os) {
    *os << o.option;
}

// Each combination is one option with one hostile text, run as a generate of three numbers over an
// earlier list.
class HostileOptionTest : public CliFolder,
                          public testing::WithParamInterface<std::tuple<OptionCase, HostileText>> {
};

// Whatever the text, the run either writes a whole file or fails cleanly
// (then only a full disk can be the cause), and never crashes or hangs.
TEST_P(HostileOptionTest, WritesAWholeFileOrFailsCleanly) {
    const auto& [option, hostile] = GetParam();
    writeFile(path(QStringLiteral("list.txt")), kEarlierList);
    const Snapshot before = snapshot(dir.path());
    QStringList arguments = args({"generate", "--start", "49015420323751", "--count", "3"});
    arguments << QString::fromUtf8(option.option) << hostile.text << QStringLiteral("--out")
              << QStringLiteral("list.txt");

    // Run under the file-size limit, so a text that reads as a huge number ends at a full 1 MiB
    // instead of filling the real disk.
    const CliRun run = runCli(arguments, dir.path(), Jail::FileSizeLimit);

    ASSERT_TRUE(run.finished) << run;
    // A start body the start box would not take is refused before anything is written.
    if (run.exitCode == 2) {
        EXPECT_STREQ(option.option, "--start") << run;
        EXPECT_TRUE(run.err.startsWith("numbrook-cli: --start: ")) << run;
        EXPECT_EQ(snapshot(dir.path()), before) << run;
        return;
    }
    // Status 1 can only come from the limit here, so the message names list.txt and the earlier
    // list must be untouched.
    if (run.exitCode == 1) {
        EXPECT_TRUE(run.err.contains("list.txt")) << run;
        EXPECT_EQ(snapshot(dir.path()), before) << run;
        return;
    }
    ASSERT_EQ(run.exitCode, 0) << run;
    const QByteArray written = readAll(path(QStringLiteral("list.txt")));
    // A written list is either empty (a count that reads as nothing to write) or ends with a line
    // end. Listing hidden files as well catches any leftover temporary file.
    EXPECT_TRUE(written.isEmpty() || written.endsWith("\r\n")) << run;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("list.txt")});
}

// Every box-like option paired with every shared hostile text, each test named after the option
// and the text, such as Count_Minus.
INSTANTIATE_TEST_SUITE_P(
    Options, HostileOptionTest,
    testing::Combine(testing::Values(OptionCase{"Start", "--start"}, OptionCase{"Count", "--count"},
                                     OptionCase{"Step", "--step"}, OptionCase{"Copies", "--copies"},
                                     OptionCase{"Columns", "--columns"}),
                     testing::ValuesIn(hostileTexts().begin(), hostileTexts().end())),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// The count box with each hostile text: what the window would read.
struct CountCase {
    const char* hostile;
    int exitCode;
    QByteArray file;  // for exit code 0
};

TEST_F(CliFolder, HostileCountsReadAsTheWindowReadsThem) {
    const QByteArray item1 = "490154203237518\r\n";
    // The list expected for the full-width digits: twelve bodies counted up from the start, each
    // with its check digit. The first is 490154203237518, and the next body is 49015420323752.
    const QByteArray twelve = [] {
        QByteArray bytes;
        std::string body = "49015420323751";
        for (int i = 0; i < 12; ++i) {
            bytes += QByteArray::fromStdString(body) + imeiCheck(body) + "\r\n";
            body = std::to_string(std::stoll(body) + 1);
        }
        return bytes;
    }();
    // Only TenThousandDigits and AboveInt32 fail, with status 1, and keep the earlier list.
    // FullWidthDigits writes twelve numbers, and the rest write an empty file with status 0.
    const CountCase cases[] = {
        {"FullWidthDigits", 0, twelve},
        {"FullWidthMinus", 0, ""},
        {"Chinese", 0, ""},
        {"ControlCharacters", 0, ""},
        {"TenThousandDigits", 1, ""},
        {"TenThousandChinese", 0, ""},
        {"Minus", 0, ""},
        {"AboveInt32", 1, ""},
        {"BelowInt32", 0, ""},
    };
    ASSERT_FALSE(item1.isEmpty());
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.hostile);
        const HostileText* hostile = &hostileText(c.hostile);
        // The earlier list is restored before each case, so each failure can be checked against
        // it.
        writeFile(path(QStringLiteral("list.txt")), kEarlierList);
        const CliRun run =
            runCli(args({"generate", "--start", "49015420323751", "--out", "list.txt", "--count"})
                       << hostile->text,
                   dir.path(), Jail::FileSizeLimit);
        EXPECT_EQ(run.exitCode, c.exitCode) << run;
        EXPECT_EQ(readAll(path(QStringLiteral("list.txt"))),
                  c.exitCode == 0 ? c.file : kEarlierList);
    }
}

struct CheckCase {
    const char* hostile;
    int exitCode;
    QByteArray out;
};

TEST_F(CliFolder, HostileCheckTextsAreRejectedOrChecked) {
    // The single message expected for every rejected text on standard error; the checked cases
    // compare standard output instead.
    const QByteArray rejected = "numbrook-cli: 请输入0123456789之内的数！\n";
    const CheckCase cases[] = {
        {"FullWidthDigits", 1, rejected},
        {"FullWidthMinus", 1, rejected},
        {"Chinese", 1, rejected},
        {"ControlCharacters", 1, rejected},
        {"TenThousandDigits", 0, QByteArray(1, imeiCheck(std::string(10000, '7'))) + "\n"},
        {"TenThousandChinese", 1, rejected},
        {"Minus", 1, rejected},
        {"AboveInt32", 0, "\n"},
        {"BelowInt32", 1, rejected},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.hostile);
        const HostileText* hostile = &hostileText(c.hostile);
        // -- ends the options, so texts that begin with a dash or a minus sign reach check as its
        // TEXT.
        const CliRun run = runCli(
            QStringList{QStringLiteral("check"), QStringLiteral("--"), hostile->text}, dir.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run;
        // A checked text yields its check character and a line end, or an empty line for
        // AboveInt32, on standard output; a rejected one yields the message on standard error.
        EXPECT_EQ(c.exitCode == 0 ? run.out : run.err, c.out) << run;
    }
}

// ---------------------------------------------------------------------------------------------
// Hostile files to complete: every byte comes back, only spaces and a lone
// lead byte at a line's end go, and every line with 14 bytes or more gets
// its check character.

struct FileCase {
    const char* name;
    QByteArray input;
    QByteArray expected;
    bool meid = false;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileFileTest : public CliFolder, public testing::WithParamInterface<FileCase> {};

// Completes in place, with --in and --out the same file, and compares byte for byte. On a mismatch
// the message gives the offset of the first differing byte.
TEST_P(HostileFileTest, CompletesEveryLineWithoutLosingAByte) {
    const FileCase& c = GetParam();
    writeFile(path(QStringLiteral("in.txt")), c.input);
    QStringList arguments = args({"complete", "--in", "in.txt", "--out", "in.txt"});
    if (c.meid) arguments << QStringLiteral("--meid");

    const CliRun run = runCli(arguments, dir.path());

    ASSERT_EQ(run.exitCode, 0) << run;
    const QByteArray written = readAll(path(QStringLiteral("in.txt")));
    EXPECT_EQ(written.size(), c.expected.size());
    EXPECT_TRUE(written == c.expected)
        << "first difference at "
        << std::mismatch(written.begin(), written.end(), c.expected.begin(), c.expected.end())
                   .first -
               written.begin();
    // Only in.txt may remain, with no temporary file beside it, hidden or not.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("in.txt")});
}

// The expected line: the body, then its check character when the body has 14 bytes or more, then
// CR LF. A shorter body gets only CR LF.
QByteArray completedLine(const QByteArray& body) {
    const char check = imeiCheck(std::string_view(body.constData(), body.size()));
    return check ? body + check + "\r\n" : body + "\r\n";
}

// Lines of a megabyte and more, across the 1 MiB blocks the input is read in.
QByteArray digits(qsizetype count, int seed) {
    // Deterministic digit bytes. With seed 1, index 0 gives 1 and index 1 gives (7 + 1) % 10 = 8.
    QByteArray bytes(count, '0');
    for (qsizetype i = 0; i < count; ++i) bytes[i] = char('0' + (i * 7 + seed + i / 13) % 10);
    return bytes;
}

const QByteArray kMegabyte = digits(1 << 20, 1);
// 1,048,593 bytes, 17 past the first block. kMegabyte is exactly 1,048,576 and kThreeMegabytes
// 3,145,728, so the lines end on, just past and well past a block boundary.
const QByteArray kMegabyteAndMore = digits((1 << 20) + 17, 2);
const QByteArray kThreeMegabytes = digits(3 << 20, 3);

QByteArray spaced(const QByteArray& body, const QByteArray& space) {
    QByteArray out;
    // Appends the separator after every 7 bytes, including the last piece: "12345678" with " "
    // gives "1234567 8 ". The expected lines use the body without separators, since completion
    // drops them.
    for (qsizetype i = 0; i < body.size(); i += 7) out += body.mid(i, 7) + space;
    return out;
}

// NulBytes spells out its byte counts, so the NULs stay in. imeiCheck counts each NUL as 0 over
// all 15 bytes of the first line. In LoneCrAndLf no line reaches 14 bytes, so the file comes back
// unchanged. MegabyteOfLoneLineEnds holds 1,048,576 LF and 524,288 CR.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileFileTest,
    testing::Values(
        FileCase{"NulBytes", QByteArray("4901542032\0003751\r\n\0\r\n\0\0", 22),
                 QByteArray("4901542032\0003751", 15) +
                     imeiCheck(std::string_view("4901542032\0003751", 15)) +
                     QByteArray("\r\n\0\r\n\0\0\r\n", 9)},
        // Every kind of line end ends a line and is kept.
        FileCase{"LoneCrAndLf", "4901542032\r3751\n\r\n\r\r\n\n", "4901542032\r3751\n\r\n\r\r\n\n"},
        FileCase{"LoneLeadBytes", "\xA3\r\n12\xB0\r\n\xB0\xA1\xA3", "\r\n12\r\n\xB0\xA1\r\n"},
        FileCase{"LeadByteSwallowsTheSpace", "1\xB0 2\r\n", "1\xB0 2\r\n"},
        FileCase{"MegabyteLines",
                 kMegabyte + "\r\n" + kMegabyteAndMore + "\r\n" + spaced(kMegabyte, " ") + "\r\n" +
                     spaced(kMegabyteAndMore, "\xA1\xA1"),
                 completedLine(kMegabyte) + completedLine(kMegabyteAndMore) +
                     completedLine(kMegabyte) + completedLine(kMegabyteAndMore)},
        FileCase{"ThreeMegabytesWithoutLineEnd", kThreeMegabytes, completedLine(kThreeMegabytes)},
        FileCase{"MegabyteLineInMeidMode", kMegabyte + "\r\nAF0123450ABCDE",
                 kMegabyte + "\r\nAF0123450ABCDEC\r\n", true},
        // A million and a half empty lines, each keeping its line end.
        FileCase{"MegabyteOfLoneLineEnds", QByteArray(1 << 20, '\n') + QByteArray(1 << 19, '\r'),
                 QByteArray(1 << 20, '\n') + QByteArray(1 << 19, '\r')}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// Every space of a long line used to send the completer looking for the line's end again: a
// line of 8 MB with a space every 8 bytes took minutes. It takes well under a second now.
TEST_F(CliFolder, LongLineWithManySpacesCompletesPromptly) {
    // 8 MiB of digits with a blank after every 7 bytes, about 1.2 million blanks in a single line.
    // All of them must go and the line must be completed as one body, within 20 s.
    const QByteArray body = digits(8 << 20, 4);
    writeFile(path(QStringLiteral("in.txt")), spaced(body, " ") + "\r\n");
    const CliRun run = runCli(args({"complete", "--in", "in.txt", "--out", "out.txt"}), dir.path(),
                              Jail::None, 20000);
    ASSERT_TRUE(run.finished) << "still running after 20 s";
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(readAll(path(QStringLiteral("out.txt"))) == completedLine(body));
}

}  // namespace
