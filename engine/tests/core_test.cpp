/*
 * Tests the core's three jobs: generating numbered items from settings texts into a file or an
 * open device, completing text files with check characters, and reading settings texts into plain
 * values, plus start-character checks and the user message for each run result. The CoreTest
 * fixture gives each test a temporary folder and a shuffle generator whose clock returns 4242
 * every time, so a second generator built the same way reproduces its order. run and runCompletion
 * wrap paths in an OutputTarget or InputSource and call generate or complete. Expected items come
 * from item, which appends ComputeCheckDigit to a body, so the cases check layout and order rather
 * than check-digit arithmetic.
 */
#include "numbrook/core.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "numbrook/check_digit.h"
#include "numbrook/serial.h"
#include "numbrook/testing/gtest_files.h"

namespace numbrook {
namespace {

using testing_support::readAll;
using testing_support::writeFile;

// Builds an expected item: the body followed by whatever ComputeCheckDigit returns for it in the
// given mode, Imei unless stated.
std::string item(const std::string& body, Mode mode = Mode::Imei) {
    return body + ComputeCheckDigit(body, mode);
}

class CoreTest : public testing::Test {
protected:
    // Full path of a name inside the temporary folder; nothing is created.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The texts go through readGenerateSettings as in production, so each case tests text reading
    // and writing together.
    RunResult run(const GenerateTexts& texts, const QString& out) {
        OutputTarget target = OutputTarget::file(out);
        return generate(readGenerateSettings(texts), target, rng);
    }
    // The input and output may be the same path, as CompletesTheInputFileInPlace uses.
    RunResult runCompletion(const QString& in, const QString& out, Mode mode = Mode::Imei) {
        InputSource input = InputSource::file(in);
        OutputTarget output = OutputTarget::file(out);
        return complete(input, output, mode);
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed, so each
    // test starts empty; WritesToAnOpenDevice relies on that.
    QTemporaryDir dir;
    // The clock gives 4242 on every call, so the shuffle order is fixed and
    // ShuffleReordersTheWholeListBeforeCutting can rebuild it with an identical generator.
    ShuffleRng rng{[] { return 4242u; }};
    // A folder that could not be created stops the test before any path is used.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
};

// Default start body; I1 to I5 are it and the next four bodies with their check characters, the
// rows of an increasing step-one run.
const std::string kStart = "49015420323751";
const std::string I1 = item("49015420323751"), I2 = item("49015420323752"),
                  I3 = item("49015420323753"), I4 = item("49015420323754"),
                  I5 = item("49015420323755");

// One generation case: the test name, the box texts, and the exact bytes the output file must
// hold.
struct GenerationCase {
    const char* name;
    GenerateTexts texts;
    std::string expected;
};

// Lets gtest print a failing case by its name instead of dumping its fields.
void PrintTo(const GenerationCase& c, std::ostream* os) {
    *os << c.name;
}

// The window's initial contents with the start body and some boxes changed.
GenerateTexts texts(
    std::initializer_list<std::pair<std::string GenerateTexts::*, std::string>> boxes,
    std::string start = kStart, bool increasing = true, bool shuffle = false,
    Mode mode = Mode::Imei) {
    // Starts from default-constructed texts, which the InitialContents settings case shows read as
    // count, step, copies and columns of one.
    GenerateTexts t;
    t.start = std::move(start);
    // Each pair is a member pointer and its text, so a case names only the boxes it changes; a box
    // listed twice keeps its last text.
    for (const auto& [box, text] : boxes) t.*box = text;
    t.increasing = increasing;
    t.shuffle = shuffle;
    t.mode = mode;
    return t;
}

// Member pointers to the boxes, used as the keys in texts' pairs.
constexpr auto kCount = &GenerateTexts::count;
constexpr auto kColumns = &GenerateTexts::columns;
constexpr auto kCopies = &GenerateTexts::copies;
constexpr auto kStep = &GenerateTexts::step;

// Built on CoreTest so each case gets its own folder and generator.
class GenerationTest : public CoreTest, public testing::WithParamInterface<GenerationCase> {};

TEST_P(GenerationTest, WritesTheRows) {
    const GenerationCase& c = GetParam();
    const QString out = path("out.txt");
    // The run must replace this content, not append to it.
    writeFile(out, "old content that must go");

    const RunResult result = run(c.texts, out);
    EXPECT_EQ(result.status, RunStatus::Completed);
    EXPECT_EQ(readAll(out).toStdString(), c.expected);
    // A completed generation gives the title passed in, an information icon and a fixed text.
    const UserMessage message = messageFor(result, QStringLiteral("Vantrel"));
    EXPECT_EQ(message.text, QStringLiteral("数据生成完毕！"));
    EXPECT_EQ(message.title, QStringLiteral("Vantrel"));
    EXPECT_EQ(message.icon, MessageIcon::Information);
}

// Rows end with CR LF and items in a row are separated by one space; a row with fewer items than
// columns keeps a trailing space, a full row has none. Copies repeat each item before the next,
// and count limits all items, copies included: count 5, copies 3 gives I1 three times then I2
// twice. Count zero, negative or unreadable completes with an empty file; columns and copies below
// one act as one. Decreasing from 100 borrows to 099, MEID steps in hexadecimal from f to 10, and
// fourteen nines grow to fifteen digits.
INSTANTIATE_TEST_SUITE_P(
    Settings, GenerationTest,
    testing::Values(
        GenerationCase{"OneItem", texts({}), I1 + "\r\n"},
        GenerationCase{"OneItemThreeColumns", texts({{kColumns, "3"}}), I1 + " \r\n"},
        GenerationCase{"ShortLastRow", texts({{kCount, "5"}, {kColumns, "3"}}),
                       I1 + " " + I2 + " " + I3 + "\r\n" + I4 + " " + I5 + " \r\n"},
        GenerationCase{"FullRowsEndWithoutSpace", texts({{kCount, "4"}, {kColumns, "2"}}),
                       I1 + " " + I2 + "\r\n" + I3 + " " + I4 + "\r\n"},
        GenerationCase{"MoreColumnsThanItems", texts({{kCount, "2"}, {kColumns, "5"}}),
                       I1 + " " + I2 + " \r\n"},
        GenerationCase{"CopiesCutAtCount", texts({{kCount, "5"}, {kCopies, "3"}}),
                       I1 + "\r\n" + I1 + "\r\n" + I1 + "\r\n" + I2 + "\r\n" + I2 + "\r\n"},
        GenerationCase{"CountZeroIsEmpty", texts({{kCount, "0"}}), ""},
        GenerationCase{"NegativeCountIsEmpty", texts({{kCount, "-4"}}), ""},
        GenerationCase{"CountNotANumberIsEmpty", texts({{kCount, "abc"}}), ""},
        GenerationCase{"ColumnsAndCopiesBelowOneAreOne",
                       texts({{kCount, "2"}, {kColumns, "0"}, {kCopies, "x"}}),
                       I1 + "\r\n" + I2 + "\r\n"},
        GenerationCase{"StepZeroRepeats", texts({{kCount, "3"}, {kStep, "0"}}),
                       I1 + "\r\n" + I1 + "\r\n" + I1 + "\r\n"},
        GenerationCase{"StepTwo", texts({{kCount, "2"}, {kStep, "2"}}), I1 + "\r\n" + I3 + "\r\n"},
        GenerationCase{"DecreasingBorrows", texts({{kCount, "2"}}, "00000000000100", false),
                       item("00000000000100") + "\r\n" + item("00000000000099") + "\r\n"},
        GenerationCase{"DecreasingDownToZero", texts({{kCount, "2"}}, "00000000000001", false),
                       item("00000000000001") + "\r\n" + item("00000000000000") + "\r\n"},
        GenerationCase{"MeidStepsInHexadecimal",
                       texts({{kCount, "2"}}, "0000000000000f", true, false, Mode::Meid),
                       item("0000000000000f", Mode::Meid) + "\r\n" +
                           item("00000000000010", Mode::Meid) + "\r\n"},
        GenerationCase{"ShortBodyHasNoCheckCharacter", texts({{kCount, "2"}}, "123"),
                       "123\r\n124\r\n"},
        GenerationCase{"GrowsPastFourteen", texts({{kCount, "2"}}, "99999999999999"),
                       item("99999999999999") + "\r\n" + item("100000000000000") + "\r\n"},
        GenerationCase{"ShuffleOfTwoKeepsOrder", texts({{kCount, "2"}}, kStart, true, true),
                       I1 + "\r\n" + I2 + "\r\n"}),
    [](const testing::TestParamInfo<GenerationCase>& info) {
        // The case name becomes the test name, so names must be unique identifiers.
        return std::string(info.param.name);
    });

// One reading case: the box texts and the settings they must read as.
struct SettingsCase {
    const char* name;
    GenerateTexts texts;
    GenerateSettings expected;
};

void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

// Not built on CoreTest: reading settings touches no files.
class SettingsTest : public testing::TestWithParam<SettingsCase> {};

// The boxes are read the way the window reads them; the run gets plain values.
TEST_P(SettingsTest, ReadsTheBoxesLikeTheWindow) {
    // Each field is compared on its own so a failure names the field.
    const GenerateSettings s = readGenerateSettings(GetParam().texts);
    const GenerateSettings& e = GetParam().expected;
    EXPECT_EQ(s.start, e.start);
    EXPECT_EQ(s.mode, e.mode);
    EXPECT_EQ(s.count, e.count);
    EXPECT_EQ(s.step, e.step);
    EXPECT_EQ(s.copies, e.copies);
    EXPECT_EQ(s.columns, e.columns);
    EXPECT_EQ(s.shuffle, e.shuffle);
}

// Expected settings with mode and shuffle left at their defaults, which every case here expects to
// match what the default texts give.
GenerateSettings settings(std::int32_t count, std::int32_t step, std::int32_t copies,
                          std::int32_t columns, std::string start = kStart) {
    GenerateSettings s;
    s.start = std::move(start);
    s.count = count;
    s.step = step;
    s.copies = copies;
    s.columns = columns;
    return s;
}

// Numbers saturate at the 32-bit range: 99999999999 reads as 2147483647, and a huge negative
// copies reads as one because copies below one become one. Decreasing negates the step, 7 becoming
// -7; -2147483648 has no 32-bit negation and the case expects 2147483647. Text that is not a
// number gives count zero, while columns falls back to one.
INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsTest,
    testing::Values(
        SettingsCase{"InitialContents", texts({}), settings(1, 1, 1, 1)},
        SettingsCase{"FullWidthDigits", texts({{kCount, "\xA3\xB5"}, {kStep, " +\xA3\xB3x"}}),
                     settings(5, 3, 1, 1)},
        SettingsCase{"Saturates", texts({{kCount, "99999999999"}, {kCopies, "-99999999999"}}),
                     settings(2147483647, 1, 1, 1)},
        SettingsCase{"DecreasingNegatesTheStep", texts({{kStep, "7"}}, kStart, false),
                     settings(1, -7, 1, 1)},
        SettingsCase{"DecreasingByTheMinimumStaysInRange",
                     texts({{kStep, "-2147483648"}}, kStart, false), settings(1, 2147483647, 1, 1)},
        SettingsCase{"NotANumberIsZero", texts({{kCount, "abc"}, {kColumns, "abc"}}),
                     settings(0, 1, 1, 1)}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

// Gives the index of the first byte not allowed in the mode, or nullopt when none is, empty text
// included. MEID takes upper-case hexadecimal only, so "af" fails at index 0.
TEST(StartCharacters, TheFirstRejectedByteIsFound) {
    EXPECT_EQ(findRejectedCharacter("49015420323751", Mode::Imei), std::nullopt);
    EXPECT_EQ(findRejectedCharacter("4901A", Mode::Imei), std::optional<std::size_t>(4));
    EXPECT_EQ(findRejectedCharacter("AF0123450ABCDE", Mode::Meid), std::nullopt);
    EXPECT_EQ(findRejectedCharacter("af", Mode::Meid), std::optional<std::size_t>(0));
    EXPECT_EQ(findRejectedCharacter("", Mode::Imei), std::nullopt);
    EXPECT_EQ(findRejectedCharacter("12\xA3\xB5", Mode::Imei), std::optional<std::size_t>(2));
}

// With shuffle on, the full fifteen-item list, five bodies times three copies, is shuffled first
// and only then cut to the count of five.
TEST_F(CoreTest, ShuffleReordersTheWholeListBeforeCutting) {
    ASSERT_EQ(run(texts({{kCount, "5"}, {kCopies, "3"}}, kStart, true, true), path("s.txt")).status,
              RunStatus::Completed);

    // The same list of fifteen items through the same clock and counter.
    std::vector<std::uint32_t> list;
    // Indices 0 to 4, each three times in a row, the order generation builds before shuffling.
    for (std::uint32_t v = 0; v < 5; ++v) list.insert(list.end(), 3, v);
    // A fresh generator with the same clock, so it gives the run's permutation.
    ShuffleRng reference([] { return 4242u; });
    ShuffleBatch(list, reference);
    const std::string items[] = {I1, I2, I3, I4, I5};
    std::string expected;
    // Only the first five shuffled indices are written.
    for (int i = 0; i < 5; ++i) expected += items[list[i]] + "\r\n";
    EXPECT_EQ(readAll(path("s.txt")).toStdString(), expected);
}

// Start 1, decreasing, copies 2, columns 3: items 1, 1, 0, 0 are written, then the next body would
// be below zero, so the run stops at 4 of 5 and the short last row keeps its trailing space.
TEST_F(CoreTest, DecreasingRunStopsAtZeroAndWarns) {
    const RunResult result =
        run(texts({{kCount, "5"}, {kCopies, "2"}, {kColumns, "3"}}, "00000000000001", false),
            path("z.txt"));
    EXPECT_EQ(result.status, RunStatus::ReachedZero);
    EXPECT_EQ(result.written, 4u);
    const std::string one = item("00000000000001"), zero = item("00000000000000");
    EXPECT_EQ(readAll(path("z.txt")).toStdString(),
              one + " " + one + " " + zero + "\r\n" + zero + " \r\n");
    // A stop at zero gives a warning icon, and its text carries the written count.
    const UserMessage message = messageFor(result, QStringLiteral("Vantrel"));
    EXPECT_EQ(message.icon, MessageIcon::Exclamation);
    EXPECT_EQ(message.title, QStringLiteral("Vantrel"));
    EXPECT_EQ(message.text, QStringLiteral("数据已递减到零，生成在此停止：共写入 4 个号码。"));
}

TEST_F(CoreTest, DecreasingRunThatNeverWritesBelowZeroCompletes) {
    // Only two values are written; the third, below zero, is never needed.
    EXPECT_EQ(run(texts({{kCount, "2"}}, "00000000000001", false), path("z.txt")).status,
              RunStatus::Completed);
}

// The start text -5 is written as given; no next item can follow, so the run reports ReachedZero
// after one line.
TEST_F(CoreTest, NegativeStartTextWritesOnlyTheFirstItem) {
    EXPECT_EQ(run(texts({{kCount, "3"}}, "-5"), path("n.txt")).status, RunStatus::ReachedZero);
    EXPECT_EQ(readAll(path("n.txt")).toStdString(), "-5\r\n");
}

// Count times copies is far beyond what the shuffle accepts, and the refusal leaves the existing
// file unchanged.
TEST_F(CoreTest, ShuffleTooLargeIsRefusedAndLeavesTheFileAlone) {
    const QString out = path("big.txt");
    writeFile(out, "keep me");
    const RunResult result =
        run(texts({{kCount, "2147483647"}, {kCopies, "2147483647"}}, "", true, true), out);
    EXPECT_EQ(result.status, RunStatus::TooLargeToShuffle);
    EXPECT_EQ(readAll(out), QByteArray("keep me"));
    EXPECT_EQ(messageFor(result, QStringLiteral("Vantrel")).icon, MessageIcon::Exclamation);
}

// result.file is the output path with native separators, and the message quotes it.
TEST_F(CoreTest, UnwritableOutputIsReportedWithItsName) {
    const QString out = path("no-such-folder/out.txt");
    const RunResult result = run(texts({}), out);
    EXPECT_EQ(result.status, RunStatus::WriteFailed);
    EXPECT_EQ(result.file, QDir::toNativeSeparators(out));
    const UserMessage message = messageFor(result, QStringLiteral("Vantrel"));
    EXPECT_TRUE(message.text.contains(QDir::toNativeSeparators(out)));
    EXPECT_EQ(message.icon, MessageIcon::Exclamation);
    EXPECT_EQ(message.title, QStringLiteral("Vantrel"));
}

// Writing to a folder fails and the folder is left in place.
TEST_F(CoreTest, OutputThatIsAFolderIsReported) {
    EXPECT_EQ(run(texts({}), dir.path()).status, RunStatus::WriteFailed);
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

// An open device is written as it is: no temporary file, nothing to commit.
TEST_F(CoreTest, WritesToAnOpenDevice) {
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    // The name given here stands for the device in results and messages.
    OutputTarget target = OutputTarget::device(buffer, QStringLiteral("-"));
    const RunResult result = generate(readGenerateSettings(texts({{kCount, "2"}})), target, rng);
    EXPECT_EQ(result.status, RunStatus::Completed);
    EXPECT_EQ(buffer.data().toStdString(), I1 + "\r\n" + I2 + "\r\n");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// The observer's bytes, joined in call order, must equal the finished file exactly, for a run of
// 200000 items in rows of three.
TEST_F(CoreTest, TheObserverSeesEveryByteInOrder) {
    std::string seen;
    OutputTarget target = OutputTarget::file(path("o.txt"));
    target.observeBytes([&](std::string_view bytes) { seen.append(bytes); });
    ASSERT_EQ(
        generate(readGenerateSettings(texts({{kCount, "200000"}, {kColumns, "3"}})), target, rng)
            .status,
        RunStatus::Completed);
    EXPECT_EQ(seen, readAll(path("o.txt")).toStdString());
}

// Each line is completed on its own: spaces are removed before the check character is appended, an
// empty line stays empty, and "123" gets no check character. The message title for completion is
// fixed, not the one passed in.
TEST_F(CoreTest, CompletesATextFile) {
    const QString in = path("in.txt"), out = path("out.txt");
    writeFile(in, "49015420323751\r\n3520 9900 1761 48\r\n\r\n123\r\n");
    const RunResult result = runCompletion(in, out);
    EXPECT_EQ(result.status, RunStatus::Completed);
    EXPECT_EQ(readAll(out), QByteArray("490154203237518\r\n352099001761481\r\n\r\n123\r\n"));
    const UserMessage message = messageFor(result, QStringLiteral("Vantrel"));
    EXPECT_EQ(message.text, QStringLiteral("处理完毕！"));
    EXPECT_EQ(message.title, QStringLiteral("Corvenna"));
    EXPECT_EQ(message.icon, MessageIcon::Information);
}

// Input and output are one file; a last line without a line end gets CR LF.
TEST_F(CoreTest, CompletesTheInputFileInPlace) {
    const QString in = path("same.txt");
    writeFile(in, "49015420323751\r\n35209900176148");
    EXPECT_EQ(runCompletion(in, in).status, RunStatus::Completed);
    EXPECT_EQ(readAll(in), QByteArray("490154203237518\r\n352099001761481\r\n"));
}

// Empty input counts as one empty line, written with its CR LF.
TEST_F(CoreTest, EmptyInputGivesOneLineEnd) {
    const QString in = path("empty.txt"), out = path("out.txt");
    writeFile(in, "");
    EXPECT_EQ(runCompletion(in, out).status, RunStatus::Completed);
    EXPECT_EQ(readAll(out), QByteArray("\r\n"));
}

// A missing input gives ReadFailed and leaves the output untouched; the message names the input
// path.
TEST_F(CoreTest, UnreadableInputWritesNothing) {
    const QString out = path("out.txt");
    writeFile(out, "keep me");
    const RunResult result = runCompletion(path("missing.txt"), out);
    EXPECT_EQ(result.status, RunStatus::ReadFailed);
    EXPECT_EQ(readAll(out), QByteArray("keep me"));
    const UserMessage message = messageFor(result, QStringLiteral("Vantrel"));
    EXPECT_TRUE(message.text.contains(QDir::toNativeSeparators(path("missing.txt"))));
    EXPECT_EQ(message.title, QStringLiteral("Corvenna"));
}

// Completion reads an open device just as it reads a file.
TEST_F(CoreTest, CompletesFromAnOpenDevice) {
    QBuffer in;
    in.setData("49015420323751\r\n");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    InputSource input = InputSource::device(in, QStringLiteral("-"));
    OutputTarget output = OutputTarget::file(path("out.txt"));
    EXPECT_EQ(complete(input, output, Mode::Imei).status, RunStatus::Completed);
    EXPECT_EQ(readAll(path("out.txt")), QByteArray("490154203237518\r\n"));
}

// step is the step box text; down selects a decreasing run; meid selects MEID mode and base 16.
struct ChainCase {
    const char* name;
    std::string start;
    const char* step;
    bool down;
    bool meid;
};

void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

class ChainTest : public CoreTest, public testing::WithParamInterface<ChainCase> {};

// Long runs update bodies and check characters from what changed; every item
// must still be the start stepped again and again, with its full check.
TEST_P(ChainTest, ItemsFollowTheStepChain) {
    const ChainCase& c = GetParam();
    const Mode mode = c.meid ? Mode::Meid : Mode::Imei;
    const RunResult result =
        run(texts({{kCount, "400"}, {kStep, c.step}}, c.start, !c.down, false, mode),
            path("chain.txt"));
    ASSERT_TRUE(result.succeeded());

    std::string expected;
    std::optional<std::string> body = c.start;
    // Same sign rule as readGenerateSettings: the box value, negated for a decreasing run.
    const std::int32_t step = (c.down ? -1 : 1) * std::stoi(c.step);
    // Stops early when StepSerial returns nullopt, so the file must end where the run stopped.
    for (int i = 0; i < 400 && body; ++i) {
        expected += item(*body, mode) + "\r\n";
        // Base 16 for MEID, 10 otherwise.
        body = StepSerial(*body, c.meid ? 16 : 10, step);
    }
    EXPECT_EQ(readAll(path("chain.txt")).toStdString(), expected);
}

// Starts chosen to cross carries and widths within 400 items: 99999999999800 grows past fourteen
// digits, DownByOne from 350 and MeidDown from hex 150 reach zero, and MeidUp carries through FF
// into a longer body.
INSTANTIATE_TEST_SUITE_P(
    Runs, ChainTest,
    testing::Values(ChainCase{"UpByOne", "49015420323751", "1", false, false},
                    ChainCase{"UpBySeven", "35693803099990", "7", false, false},
                    ChainCase{"UpAcrossWidth", "99999999999800", "1", false, false},
                    ChainCase{"DownByOne", "00000000000350", "1", true, false},
                    ChainCase{"DownByLargeSteps", "90000000000000", "123456789", true, false},
                    ChainCase{"FifteenDigitBodies", "100000000000000", "3", false, false},
                    ChainCase{"ShortBodies", "12", "1", false, false},
                    ChainCase{"PrefixedBodies", "AB0000000000990", "1", false, false},
                    ChainCase{"MeidUp", "FFFFFFFFFFFF00", "1", false, true},
                    ChainCase{"MeidDown", "00000000000150", "1", true, true}),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace numbrook
