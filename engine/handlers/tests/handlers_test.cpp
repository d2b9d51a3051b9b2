/*
 * Tests the handlers against FakeWindow, a scripted WindowOps whose box texts and radio states are
 * set by each test. Its dialog answers come from a queue and its messages are recorded.
 * HandlersTest gives each test a temporary folder, the fake window and Handlers with a clock fixed
 * at 4242, so shuffled runs are repeatable. Parameterised cases change each control in turn and
 * check start values in both modes. The remaining tests cover cancelling, reaching zero, refusal,
 * unwritable output, unreadable input and completing a text file.
 */
#include "numbrook/handlers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <map>

#include "numbrook/check_digit.h"
#include "numbrook/testing/gtest_files.h"

namespace numbrook {
namespace {

// One recorded showMessage call.
struct Shown {
    QString text;
    QString title;
    MessageIcon icon;
};

// The handlers read the window through the window operations and show what
// the core's result calls for; the runs themselves are tested on the core.

// A scripted window: control contents are set by the test, dialog answers
// are queued, messages are recorded.
class FakeWindow final : public WindowOps {
public:
    // Every numeric box starts at "1" with IMEI and increasing selected, so a test sets only what
    // it varies.
    FakeWindow() {
        for (auto box :
             {control::kCountBox, control::kStepBox, control::kCopiesBox, control::kColumnsBox}) {
            texts[std::string(box)] = "1";
        }
        checked[std::string(control::kImeiRadio)] = true;
        checked[std::string(control::kIncreaseRadio)] = true;
    }

    // A box the test never filled reads as empty text, as an empty control would.
    std::string editText(std::string_view name) const override {
        const auto it = texts.find(std::string(name));
        return it == texts.end() ? std::string() : it->second;
    }
    void setCheckDisplay(const std::string& text) override { display = text; }
    // Controls absent from the map count as unticked.
    bool isChecked(std::string_view name) const override {
        const auto it = checked.find(std::string(name));
        return it != checked.end() && it->second;
    }
    void setStartInputMode(InputMode mode) override { inputMode = mode; }
    // Each kind is recorded, so tests can check which dialogs were opened and in what order.
    void setDialogKind(DialogKind kind) override { dialogKinds.push_back(kind); }
    // An empty queue or an empty path both answer "cancel". The path stays available through
    // dialogFileName, just as a real dialog keeps its file name.
    bool showDialog() override {
        if (answers.empty()) return false;
        fileName = answers.front();
        answers.pop_front();
        return !fileName.isEmpty();
    }
    QString dialogFileName() const override { return fileName; }
    void showMessage(const QString& text, const QString& title, MessageIcon icon) override {
        messages.push_back({text, title, icon});
    }

    // Unticks IMEI and ticks MEID, as a click on the other radio would.
    void setMeid() {
        checked[std::string(control::kImeiRadio)] = false;
        checked[std::string(control::kMeidRadio)] = true;
    }

    std::map<std::string, std::string> texts;
    std::map<std::string, bool> checked;
    std::deque<QString> answers;  // an empty path answers "cancel"
    std::vector<DialogKind> dialogKinds;
    QString fileName;
    std::string display;
    // Starts at Integer so the MEID click's switch to AnyCharacter is visible.
    InputMode inputMode = InputMode::Integer;
    std::vector<Shown> messages;
};

using testing_support::readAll;
using testing_support::writeFile;

// Appends the check character computed by ComputeCheckDigit, so expected rows follow the same rule
// as the generated ones.
std::string item(const std::string& body, Mode mode = Mode::Imei) {
    return body + ComputeCheckDigit(body, mode);
}

class HandlersTest : public testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Queues the save path, then clicks; the queued path answers the single Save dialog.
    Outcome generate(const QString& out) {
        window.answers.push_back(out);
        return handlers.GenerateBatch();
    }

    QTemporaryDir dir;
    FakeWindow window;
    // A constant clock gives the shuffle the same seed in every run.
    Handlers handlers{window, [] { return 4242u; }};
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        handlers.setApplicationTitle(QStringLiteral("Vantrel"));
    }
};

struct GenerationCase {
    const char* name;
    std::map<std::string, std::string> settings;  // control name -> content
    bool meid, down;
    std::string expected;
};

// Lets gtest name the case in failure messages instead of dumping its fields.
void PrintTo(const GenerationCase& c, std::ostream* os) {
    *os << c.name;
}

class GenerationTest : public HandlersTest, public testing::WithParamInterface<GenerationCase> {};

// I1 to I5 are consecutive bodies, each with its check digit appended; the check digit of kStart
// is "8". DecreasingBorrows expects 100 followed by 099, and MeidStepsInHexadecimal expects f
// followed by 10.
const std::string kStart = "49015420323751";
const std::string I1 = item("49015420323751"), I2 = item("49015420323752"),
                  I3 = item("49015420323753"), I4 = item("49015420323754"),
                  I5 = item("49015420323755");

TEST_P(GenerationTest, WritesTheRows) {
    const GenerationCase& c = GetParam();
    window.texts[std::string(control::kStartBox)] = kStart;
    for (const auto& [box, text] : c.settings) window.texts[box] = text;
    if (c.meid) window.setMeid();
    if (c.down) window.checked[std::string(control::kIncreaseRadio)] = false;
    const QString out = path("out.txt");
    // The stale content shows that the run replaces the file rather than appending to it.
    writeFile(out, "old content that must go");

    EXPECT_EQ(generate(out), Outcome::Completed);
    EXPECT_EQ(readAll(out).toStdString(), c.expected);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text, QStringLiteral("数据生成完毕！"));
    EXPECT_EQ(window.messages[0].title, QStringLiteral("Vantrel"));
    EXPECT_EQ(window.messages[0].icon, MessageIcon::Information);
    // Generation asks for a file exactly once, with a Save dialog.
    EXPECT_EQ(window.dialogKinds, std::vector<DialogKind>{DialogKind::Save});
}

// Keys for the settings maps. In ShortLastRow, five items in three columns give a full row
// followed by a short one whose last item keeps its trailing space. In CopiesCutAtCount, the count
// of 5 ends the second number after two of its three copies.
const std::string kCount = std::string(control::kCountBox),
                  kColumns = std::string(control::kColumnsBox),
                  kCopies = std::string(control::kCopiesBox),
                  kStep = std::string(control::kStepBox),
                  kStartBox = std::string(control::kStartBox);

// Each box and button reaches the run.
INSTANTIATE_TEST_SUITE_P(
    Settings, GenerationTest,
    testing::Values(
        GenerationCase{"OneItem", {}, false, false, I1 + "\r\n"},
        GenerationCase{"ShortLastRow",
                       {{kCount, "5"}, {kColumns, "3"}},
                       false,
                       false,
                       I1 + " " + I2 + " " + I3 + "\r\n" + I4 + " " + I5 + " \r\n"},
        GenerationCase{"CopiesCutAtCount",
                       {{kCount, "5"}, {kCopies, "3"}},
                       false,
                       false,
                       I1 + "\r\n" + I1 + "\r\n" + I1 + "\r\n" + I2 + "\r\n" + I2 + "\r\n"},
        GenerationCase{
            "StepTwo", {{kCount, "2"}, {kStep, "2"}}, false, false, I1 + "\r\n" + I3 + "\r\n"},
        GenerationCase{"DecreasingBorrows",
                       {{kStartBox, "00000000000100"}, {kCount, "2"}},
                       false,
                       true,
                       item("00000000000100") + "\r\n" + item("00000000000099") + "\r\n"},
        GenerationCase{"MeidStepsInHexadecimal",
                       {{kStartBox, "0000000000000f"}, {kCount, "2"}},
                       true,
                       false,
                       item("0000000000000f", Mode::Meid) + "\r\n" +
                           item("00000000000010", Mode::Meid) + "\r\n"}),
    [](const testing::TestParamInfo<GenerationCase>& info) {
        // Uses each case's name as the test name suffix.
        return std::string(info.param.name);
    });

// With seed 4242, the two shuffled items come out in their original order; the test pins that
// result.
TEST_F(HandlersTest, ShuffleOfTwoItemsKeepsTheirOrder) {
    window.texts[kStartBox] = kStart;
    window.texts[kCount] = "2";
    window.checked[std::string(control::kShuffleCheck)] = true;
    EXPECT_EQ(generate(path("s.txt")), Outcome::Completed);
    EXPECT_EQ(readAll(path("s.txt")).toStdString(), I1 + "\r\n" + I2 + "\r\n");
}

TEST_F(HandlersTest, CancelledSaveDialogDoesNothing) {
    window.answers.push_back(QString());
    EXPECT_EQ(handlers.GenerateBatch(), Outcome::Cancelled);
    EXPECT_TRUE(window.messages.empty());
    // A cancelled save must not even create an empty file.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(HandlersTest, DecreasingRunStopsAtZeroAndWarns) {
    window.texts[kStartBox] = "00000000000001";
    window.texts[kCount] = "5";
    window.texts[kCopies] = "2";
    window.texts[kColumns] = "3";
    window.checked[std::string(control::kIncreaseRadio)] = false;
    // Starting at 1 with two copies each gives 1, 1, 0, 0; the next number would go below zero, so
    // the run stops after 4 items. Three columns give "one one zero" and then the short row "zero
    // ".
    EXPECT_EQ(generate(path("z.txt")), Outcome::ReachedZero);
    const std::string one = item("00000000000001"), zero = item("00000000000000");
    EXPECT_EQ(readAll(path("z.txt")).toStdString(),
              one + " " + one + " " + zero + "\r\n" + zero + " \r\n");
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(window.messages[0].title, QStringLiteral("Vantrel"));
    EXPECT_EQ(window.messages[0].text,
              QStringLiteral("数据已递减到零，生成在此停止：共写入 4 个号码。"));
}

TEST_F(HandlersTest, ShuffleTooLargeIsRefusedAndLeavesTheFileAlone) {
    const QString out = path("big.txt");
    writeFile(out, "keep me");
    // The count and copies of 2147483647 each make the shuffle too large, and the run is refused
    // before the output is opened, so the file keeps its content.
    window.texts[kCount] = "2147483647";
    window.texts[kCopies] = "2147483647";
    window.checked[std::string(control::kShuffleCheck)] = true;
    EXPECT_EQ(generate(out), Outcome::Refused);
    EXPECT_EQ(readAll(out), QByteArray("keep me"));
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].icon, MessageIcon::Exclamation);
}

TEST_F(HandlersTest, UnwritableOutputIsReportedWithItsName) {
    // The folder does not exist, so the output cannot be created.
    const QString out = path("no-such-folder/out.txt");
    EXPECT_EQ(generate(out), Outcome::Failed);
    ASSERT_EQ(window.messages.size(), 1u);
    // The message must name the file in the platform's native separators.
    EXPECT_TRUE(window.messages[0].text.contains(QDir::toNativeSeparators(out)));
    EXPECT_EQ(window.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(window.messages[0].title, QStringLiteral("Vantrel"));
}

// Thirteen digits and empty text are accepted, with an empty display. MEID accepts only uppercase
// hexadecimal digits, and in IMEI mode two bytes above 0x7F are rejected.
struct StartValueCase {
    const char* name;
    bool meid;
    std::string text;
    std::string display;  // expected check display when accepted
    bool rejected;
};

void PrintTo(const StartValueCase& c, std::ostream* os) {
    *os << c.name;
}

class StartValueTest : public HandlersTest, public testing::WithParamInterface<StartValueCase> {};

TEST_P(StartValueTest, ShowsTheCheckCharacterOrWarns) {
    const StartValueCase& c = GetParam();
    if (c.meid) window.setMeid();
    // The "?" shows whether a rejected value left the display untouched.
    window.display = "?";
    window.texts[kStartBox] = c.text;
    const Outcome outcome = handlers.CheckStartValue();
    if (c.rejected) {
        EXPECT_EQ(outcome, Outcome::Rejected);
        EXPECT_EQ(window.display, "?") << "the display keeps what it showed";
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0].text,
                  c.meid ? QStringLiteral("请输入0123456789ABCDEF之内的字符！")
                         : QStringLiteral("请输入0123456789之内的数！"));
        EXPECT_EQ(window.messages[0].title, QStringLiteral("Vantrel"));
        EXPECT_EQ(window.messages[0].icon, MessageIcon::Exclamation);
    } else {
        EXPECT_EQ(outcome, Outcome::Checked);
        EXPECT_EQ(window.display, c.display);
        EXPECT_TRUE(window.messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StartValueTest,
    testing::Values(StartValueCase{"ThirteenDigits", false, "4901542032375", "", false},
                    StartValueCase{"FourteenDigits", false, "49015420323751", "8", false},
                    StartValueCase{"Empty", false, "", "", false},
                    StartValueCase{"Minus", false, "-", "", true},
                    StartValueCase{"SpaceInPaste", false, "4901 542", "", true},
                    StartValueCase{"LetterInImei", false, "4901A", "", true},
                    StartValueCase{"MeidBody", true, "AF0123450ABCDE", "C", false},
                    StartValueCase{"MeidG", true, "AF0G", "", true},
                    StartValueCase{"MeidLowerCaseRejected", true, "af", "", true},
                    StartValueCase{"DoubleByteRejected", false, "\xA3\xB5", "", true}),
    [](const testing::TestParamInfo<StartValueCase>& info) {
        // Uses each case's name as the test name suffix.
        return std::string(info.param.name);
    });

// Mode clicks must change only the start box's filter, with no check display update and no
// message.
TEST_F(HandlersTest, ModeClicksOnlySwitchTheInputFilter) {
    window.display = "8";
    handlers.MeidModeClicked();
    EXPECT_EQ(window.inputMode, InputMode::AnyCharacter);
    handlers.ImeiModeClicked();
    EXPECT_EQ(window.inputMode, InputMode::Integer);
    EXPECT_EQ(window.display, "8");
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(HandlersTest, CompletesATextFile) {
    const QString in = path("in.txt"), out = path("out.txt");
    // The 14-digit line gains its check digit 8. The spaced line loses its spaces and gains 1. The
    // blank line and 123 are copied as they are.
    writeFile(in, "49015420323751\r\n3520 9900 1761 48\r\n\r\n123\r\n");
    window.answers = {in, out};
    EXPECT_EQ(handlers.CompleteTextFile(), Outcome::Completed);
    EXPECT_EQ(readAll(out), QByteArray("490154203237518\r\n352099001761481\r\n\r\n123\r\n"));
    // The input is chosen first and the output second.
    EXPECT_EQ(window.dialogKinds, (std::vector<DialogKind>{DialogKind::Open, DialogKind::Save}));
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text, QStringLiteral("处理完毕！"));
    EXPECT_EQ(window.messages[0].title, QStringLiteral("Corvenna"));
    EXPECT_EQ(window.messages[0].icon, MessageIcon::Information);
}

TEST_F(HandlersTest, UnreadableInputWritesNothing) {
    const QString out = path("out.txt");
    writeFile(out, "keep me");
    // The missing input fails at open, so the second queued answer is never used and the existing
    // output stays untouched.
    window.answers = {path("missing.txt"), out};
    EXPECT_EQ(handlers.CompleteTextFile(), Outcome::Failed);
    EXPECT_EQ(readAll(out), QByteArray("keep me"));
    EXPECT_EQ(window.dialogKinds, std::vector<DialogKind>{DialogKind::Open})
        << "the output is asked for only once the input can be read";
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_TRUE(window.messages[0].text.contains(QDir::toNativeSeparators(path("missing.txt"))));
    EXPECT_EQ(window.messages[0].title, QStringLiteral("Corvenna"));
}

TEST_F(HandlersTest, CancelInEitherCompletionDialogDoesNothing) {
    const QString in = path("in.txt");
    writeFile(in, "49015420323751\r\n");
    // The first run cancels at the Open dialog; the second cancels at the Save dialog after a
    // readable input was chosen.
    for (const auto& answers :
         {std::deque<QString>{QString()}, std::deque<QString>{in, QString()}}) {
        window.answers = answers;
        EXPECT_EQ(handlers.CompleteTextFile(), Outcome::Cancelled);
    }
    EXPECT_TRUE(window.messages.empty());
    // Neither cancelled run created a file; only the prepared input remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("in.txt")});
}

}  // namespace
}  // namespace numbrook
