// Runs whose output is written by a second thread while the next block is
// made must give exactly what writing in turn on one thread gives, fail the
// same way, and report progress from the caller's thread.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <thread>
#if defined(__unix__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "numbrook/core.h"
#include "numbrook/testing/faults.h"
#include "numbrook/testing/gtest_files.h"
#include "output_buffer.h"

namespace numbrook {
namespace {

using testing_support::readAll;
using testing_support::snapshot;
using testing_support::writeFile;

// Chooses the writer thread for as long as it lives.
class WriterThread {
public:
    // Saves the process-wide writer-thread setting and sets the chosen one. The destructor puts
    // the saved value back, so one test's choice never carries into the next, even when an
    // assertion returns early.
    explicit WriterThread(bool enabled) : saved_(detail::writerThreadEnabled()) {
        detail::setWriterThreadEnabled(enabled);
    }
    ~WriterThread() { detail::setWriterThreadEnabled(saved_); }

private:
    bool saved_;
};

// What one run leaves behind: the output file's bytes plus the status and written count from its
// RunResult.
struct RunOutput {
    QByteArray bytes;
    RunStatus status = RunStatus::Completed;
    std::uint64_t written = 0;
};

struct OverlapCase {
    const char* name;
    GenerateTexts texts;
};

void PrintTo(const OverlapCase& c, std::ostream* os) {
    *os << c.name;
}

// Every setting is text, as readGenerateSettings reads it. The defaults are one column, one copy,
// step 1, counting up, IMEI mode and no shuffle.
GenerateTexts settings(const char* start, const char* count, const char* columns = "1",
                       const char* copies = "1", const char* step = "1", bool up = true,
                       Mode mode = Mode::Imei, bool shuffle = false) {
    GenerateTexts t;
    t.start = start;
    t.count = count;
    t.columns = columns;
    t.copies = copies;
    t.step = step;
    t.increasing = up;
    t.mode = mode;
    t.shuffle = shuffle;
    return t;
}

class OverlapTest : public testing::TestWithParam<OverlapCase> {
protected:
    // Each mode writes its own file so both outputs can be read and compared afterwards. The
    // WriterThread object restores the setting when the function returns.
    RunOutput generateWith(bool threaded) {
        WriterThread writer(threaded);
        const QString path =
            dir.filePath(threaded ? QStringLiteral("threaded.txt") : QStringLiteral("in_turn.txt"));
        OutputTarget target = OutputTarget::file(path);
        // Built the same way for both runs, which the Shuffled case needs for the two outputs to
        // match.
        ShuffleRng rng([] { return 4242u; }, 17);
        const RunResult result = generate(readGenerateSettings(GetParam().texts), target, rng);
        return {readAll(path), result.status, result.written};
    }

    QTemporaryDir dir;
};

// Every row writes several of the output's 1 MiB blocks, so blocks are
// handed between the threads many times.
TEST_P(OverlapTest, ThreadedOutputIsByteForByteTheSame) {
    // The in-turn run is the reference; whatever its status and count, the threaded run must give
    // the same.
    const RunOutput inTurn = generateWith(false);
    const RunOutput threaded = generateWith(true);
    EXPECT_EQ(threaded.status, inTurn.status);
    EXPECT_EQ(threaded.written, inTurn.written);
    // Sizes are compared first, then the bytes through == with a short message, so a failure does
    // not print megabytes of output.
    ASSERT_EQ(threaded.bytes.size(), inTurn.bytes.size());
    EXPECT_TRUE(threaded.bytes == inTurn.bytes) << "the outputs differ";
}

// The cases vary what the writer meets: short last rows, copies, large steps, and a step that
// carries past 99999999999999. They also cover descending runs that reach zero, many copies of few
// values, shuffled output, 70-digit bodies and an empty run.
INSTANTIATE_TEST_SUITE_P(
    Settings, OverlapTest,
    testing::Values(
        OverlapCase{"OneColumn", settings("35693803000000", "300000")},
        OverlapCase{"ThreeColumnsShortLastRow", settings("35693803000000", "200000", "3")},
        OverlapCase{"CopiesInRows", settings("49015420323751", "150001", "7", "4")},
        OverlapCase{"BigStep", settings("00000000000000", "200000", "2", "1", "7919")},
        OverlapCase{"StepCarriesIntoNewDigit", settings("99999999999000", "200000", "1", "1", "9")},
        OverlapCase{"Meid", settings("A0000000FFF000", "200000", "2", "1", "1", true, Mode::Meid)},
        OverlapCase{"MeidStepDown",
                    settings("A0000000FFF000", "200000", "5", "2", "3", false, Mode::Meid)},
        OverlapCase{"DecreasingRunReachesZero",
                    settings("00000000250000", "300000", "4", "1", "3", false)},
        OverlapCase{"FewValuesManyCopies", settings("35693803000000", "250000", "9", "100000")},
        OverlapCase{"Shuffled",
                    settings("35693803000000", "100000", "3", "3", "1", true, Mode::Imei, true)},
        OverlapCase{
            "LongBodies",
            settings("1234567890123456789012345678901234567890123456789012345678901234567890",
                     "40000", "2")},
        OverlapCase{"Empty", settings("35693803000000", "0")}),
    [](const testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

TEST(OverlapCompletion, ThreadedOutputIsByteForByteTheSame) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Lines of every kind the completion meets: plain bodies, spaced ones,
    // full-width spaces, an empty line, a last line without its end.
    QByteArray input;
    for (int i = 0; i < 300000; ++i) {
        // Bodies 37 apart keep every line's number distinct.
        const QByteArray body = QByteArray::number(35693803000000LL + i * 37LL);
        switch (i % 5) {
            case 0:
                input += body + "\r\n";
                break;
            case 1:
                input += body.left(4) + " " + body.mid(4) + "\r\n";
                break;
            case 2:
                input += body.left(6) + "\xA1\xA1" + body.mid(6) + "\r\n";
                break;
            case 3:
                input += "\r\n";
                break;
            default:
                input += body + "\n";
                break;
        }
    }
    // A final 10-digit line with no line end.
    input += "3569380300";
    const QString in = dir.filePath(QStringLiteral("bodies.txt"));
    writeFile(in, input);

    QByteArray outputs[2];
    // outputs[0] holds the in-turn run and outputs[1] the threaded one. Each run rewrites out.txt,
    // and it is read straight after that run.
    for (const bool threaded : {false, true}) {
        WriterThread writer(threaded);
        const QString out = dir.filePath(QStringLiteral("out.txt"));
        InputSource source = InputSource::file(in);
        OutputTarget target = OutputTarget::file(out);
        const RunResult result = complete(source, target, Mode::Imei);
        ASSERT_EQ(result.status, RunStatus::Completed);
        outputs[threaded] = readAll(out);
    }
    // 2 << 20 is 2 MiB, so the compared output spans more than two 1 MiB blocks.
    ASSERT_GT(outputs[0].size(), 2 << 20);
    EXPECT_TRUE(outputs[0] == outputs[1]) << "the outputs differ";
}

// A QBuffer opened for writing is handed over as a device, and the same list is written to a file
// by path. The buffer must then hold exactly the file's bytes.
TEST(OverlapDevice, AnOpenDeviceGetsTheSameBytesAsAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const GenerateTexts texts = settings("35693803000000", "200000", "3");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    OutputTarget device = OutputTarget::device(buffer, QStringLiteral("buffer"));
    OutputTarget file = OutputTarget::file(dir.filePath(QStringLiteral("list.txt")));
    ShuffleRng rng;
    ASSERT_TRUE(generate(readGenerateSettings(texts), device, rng).succeeded());
    ASSERT_TRUE(generate(readGenerateSettings(texts), file, rng).succeeded());
    EXPECT_TRUE(buffer.data() == readAll(file.path()));
}

#if defined(__unix__)
// A path naming a pipe is written through, not replaced by a renamed file.
TEST(OverlapDevice, APipeNamedByItsPathIsWrittenThroughAndStaysAPipe) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pipe"));
    // Makes the named pipe, readable and writable by its owner only; the test stops if it cannot
    // be made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Held open for writing too until the run is over, so that the reader
    // neither waits for a writer nor hangs should the run not write here.
    const int keeper = ::open(QFile::encodeName(path).constData(), O_RDWR);
    ASSERT_GE(keeper, 0);
    QByteArray received;
    // The reader needs its own thread because it reads while the run writes on this one. Its
    // readAll returns only once every writer, keeper included, has closed the pipe.
    std::thread reader([&] {
        QFile pipe(path);
        if (pipe.open(QIODevice::ReadOnly)) received = pipe.readAll();
    });
    OutputTarget target = OutputTarget::file(path);
    ShuffleRng rng;
    const RunResult result =
        generate(readGenerateSettings(settings("35693803000000", "200000", "3")), target, rng);
    ::close(keeper);
    // keeper is already closed, so the reader can see the end of the pipe. Joining before closing
    // it would wait forever.
    reader.join();
    EXPECT_TRUE(result.succeeded());

    // The same settings written to an ordinary file give the bytes the pipe should have carried.
    OutputTarget file = OutputTarget::file(dir.filePath(QStringLiteral("list.txt")));
    ASSERT_TRUE(generate(readGenerateSettings(settings("35693803000000", "200000", "3")), file, rng)
                    .succeeded());
    EXPECT_TRUE(received == readAll(file.path()));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe was replaced";
    // QDir::System is what lists the pipe. Two entries, the pipe and list.txt, mean no temporary
    // file was left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 2)
        << "a temporary file was left";
}
#endif

// A disk that fills up in the middle of a run, on either path: the run
// reports the file and the system's own reason, the earlier file stays as
// it was and no temporary file is left. The limit is not a multiple of the
// block size, so the write that meets it is first cut short; the rest must
// be tried again for the system to name the reason.
struct FullDiskCase {
    const char* name;
    bool threaded;
    bool completion;
};

void PrintTo(const FullDiskCase& c, std::ostream* os) {
    *os << c.name;
}

class FullDiskTest : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDiskTest, KeepsTheEarlierFileAndLeavesNoTemporaryFile) {
    const FullDiskCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("list.txt"));
    writeFile(out, "earlier list 490154203237518\r\n");
    const QString in = dir.filePath(QStringLiteral("bodies.txt"));
    if (c.completion) {
        // 300000 bodies for completion, so the run's output goes past the lowered limit.
        QByteArray bodies;
        for (int i = 0; i < 300000; ++i)
            bodies += QByteArray::number(35693803000000LL + i) + "\r\n";
        writeFile(in, bodies);
    }
    // Taken after every file is in place, so the later comparison covers both the earlier list and
    // the input.
    const auto before = snapshot(dir.path());

    // Stays in effect to the end of the test, after the limit is lifted.
    WriterThread writer(c.threaded);
    RunResult result;
    {
        // The enclosing braces lift the limit again as soon as the run is over, before the results
        // are checked.
        testing_support::FileSizeLimit limit((3u << 20) + 123);
        // When the limit cannot be lowered, the case is skipped rather than failed.
        if (!limit.active()) GTEST_SKIP() << "the file-size limit cannot be lowered here";
        OutputTarget target = OutputTarget::file(out);
        if (c.completion) {
            InputSource source = InputSource::file(in);
            result = complete(source, target, Mode::Imei);
        } else {
            ShuffleRng rng;
            // A million numbers in two columns, so generation also passes the limit.
            result = generate(readGenerateSettings(settings("35693803000000", "1000000", "2")),
                              target, rng);
        }
    }
    EXPECT_EQ(result.status, RunStatus::WriteFailed);
    EXPECT_EQ(result.file, out);
    // EFBIG is the POSIX error for a write past the file-size limit, and its local text must be
    // the reason reported.
    EXPECT_EQ(result.reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    // An unchanged snapshot means list.txt still holds the earlier list and no file was added or
    // left.
    EXPECT_EQ(snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Paths, FullDiskTest,
                         testing::Values(FullDiskCase{"GenerationThreaded", true, false},
                                         FullDiskCase{"GenerationInTurn", false, false},
                                         FullDiskCase{"CompletionThreaded", true, true},
                                         FullDiskCase{"CompletionInTurn", false, true}),
                         [](const testing::TestParamInfo<FullDiskCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(OverlapProgress, IsReportedFromTheCallersThreadAsTheRunGoesOn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriterThread writer(true);
    // The id of the thread that calls generate, to compare with the thread each progress report
    // comes from.
    const auto caller = std::this_thread::get_id();
    std::vector<std::uint64_t> done;
    bool otherThread = false;
    OutputTarget target = OutputTarget::file(dir.filePath(QStringLiteral("list.txt")));
    ShuffleRng rng;
    const RunResult result = generate(readGenerateSettings(settings("35693803000000", "1000000")),
                                      target, rng, [&](std::uint64_t d, std::uint64_t total) {
                                          // |= keeps the flag set once any report has come from
                                          // another thread.
                                          otherThread |= std::this_thread::get_id() != caller;
                                          EXPECT_LE(d, total);
                                          done.push_back(d);
                                      });
    ASSERT_TRUE(result.succeeded());
    EXPECT_FALSE(otherThread);
    // A million numbers must give at least ten reports, with counts that never go down.
    ASSERT_GE(done.size(), 10u);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
}

}  // namespace
}  // namespace numbrook
