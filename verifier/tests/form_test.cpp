/*
 * Drives a shown Form1 through Qt Test mouse and key events and checks its layout, captions,
 * fonts, colours, tab order, the reactions of its boxes and buttons, the imei.csv batch output and
 * the Form3 help window. The FormTest fixture builds and activates one Form1 per test around a
 * ScriptedUser. The button tests set and read that object's clipboard, write count and message
 * list, while keyboard paste goes through the system clipboard. The Placement, Caption and Fonts
 * suites take one row per control and name each test after it through caseName. main picks the
 * offscreen platform unless one is set, creates the QApplication and installs font substitutes
 * before gtest runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "appearance.h"
#include "fake_form.h"
#include "form1.h"
#include "form3.h"
#include "help_text.h"
#include "numbrook/testing/gtest_files.h"

using namespace Qt::StringLiterals;

namespace tallisk {
namespace {

using testing_support::ScriptedUser;

// Turns a case row into its gtest test name by taking its name field. gtest accepts only letters,
// digits and underscores there, so every row's name must keep to those and be unique within its
// suite.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// One shown main window per test, answered by the scripted stand-in.
class FormTest : public testing::Test {
protected:
    // Showing and activating the window, then waiting until it is active, lets the focus and key
    // tests rely on QApplication::focusWidget. A window that never becomes active stops the test
    // here rather than failing later on focus.
    void SetUp() override {
        form1 = std::make_unique<Form1>(user);
        form1->show();
        form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form1.get()));
    }
    // Destroys the window at the end of each test so no Form1 carries over into the next test.
    void TearDown() override { form1.reset(); }

    // Finds a child by object name anywhere below form1. It uses EXPECT rather than ASSERT because
    // gtest's fatal assertions only work in functions returning void, so a missing control is
    // reported with its name and null is returned.
    template <typename T = QWidget>
    T* control(const char* name) const {
        auto* found = form1->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* box(const char* name) const { return control<QLineEdit>(name); }
    // Gives an empty name when nothing has focus, so the comparisons fail with a readable value
    // instead of dereferencing null.
    QString focusName() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    // Clicks Help and returns what form1->helpWindow() holds afterwards. The tests use this
    // pointer to check that a second click gives the same window and that a closed one is
    // replaced.
    Form3* openHelp() {
        QTest::mouseClick(control<QPushButton>("Help"), Qt::LeftButton);
        return form1->helpWindow();
    }

    // Declared before form1, so it is built first and destroyed last; Form1 is constructed from it
    // in SetUp.
    ScriptedUser user;
    std::unique_ptr<Form1> form1;
};

// ---------------------------------------------------------------------------------------------
TEST_F(FormTest, MainWindowIsFixedCentredAndCaptioned) {
    EXPECT_EQ(form1->objectName(), u"form1"_s);
    EXPECT_EQ(form1->windowTitle(), u"Tallisk"_s);
    EXPECT_EQ(form1->size(), QSize(387, 196));
    // With equal minimum and maximum sizes the 387 by 196 window cannot be resized.
    EXPECT_EQ(form1->minimumSize(), form1->maximumSize());
    const Qt::WindowFlags flags = form1->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form1->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_FALSE(form1->windowIcon().isNull());
    // The window icon only has to be non-null, while the program picture itself must be exactly 32
    // by 32.
    EXPECT_EQ(programPixmap().size(), QSize(32, 32));

    const QRect available = form1->screen()->availableGeometry();
    // Allows up to 3 pixels of combined horizontal and vertical offset between the window's centre
    // and the centre of the screen's available area, which absorbs integer rounding when centring.
    EXPECT_LE((form1->geometry().center() - available.center()).manhattanLength(), 3);
}

// ---------------------------------------------------------------------------------------------
struct PlacementCase {
    const char* name;
    const char* container;
    QRect geometry;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class Placement : public FormTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, SitsWhereTheTwipsSay) {
    QWidget* widget = control(GetParam().name);
    ASSERT_NE(widget, nullptr);
    // Checks the immediate parent, which fixes the coordinate system of the geometry compared
    // below.
    EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(GetParam().container));
    // Geometry is relative to that parent: Help at (8, 144) inside Frame1 sits at (16, 152) in
    // form1, because Frame1 starts at (8, 8).
    EXPECT_EQ(widget->geometry(), GetParam().geometry);
}

// Text8 is the only row besides Frame1 placed directly on form1. Its rectangle, x 328 to 361 and y
// 112 to 139, lies inside Frame1's x 8 to 377 and y 8 to 188, which is why
// ColumnsBoxLiesInFrontOfTheFrame checks the stacking.
INSTANTIATE_TEST_SUITE_P(
    Form1, Placement,
    testing::Values(PlacementCase{"Text8", "form1", QRect(328, 112, 33, 27)},
                    PlacementCase{"Frame1", "form1", QRect(8, 8, 369, 180)},
                    PlacementCase{"Help", "Frame1", QRect(8, 144, 25, 25)},
                    PlacementCase{"Command7", "Frame1", QRect(8, 24, 49, 25)},
                    PlacementCase{"Command5", "Frame1", QRect(312, 24, 49, 25)},
                    PlacementCase{"Command3", "Frame1", QRect(288, 144, 73, 25)},
                    PlacementCase{"Text5", "Frame1", QRect(200, 104, 89, 25)},
                    PlacementCase{"Text4", "Frame1", QRect(104, 104, 89, 25)},
                    PlacementCase{"Text3", "Frame1", QRect(8, 104, 89, 25)},
                    PlacementCase{"Text1", "Frame1", QRect(64, 24, 113, 25)},
                    PlacementCase{"Text2", "Frame1", QRect(184, 24, 121, 25)},
                    PlacementCase{"Label2", "Frame1", QRect(320, 88, 33, 17)},
                    PlacementCase{"Label5", "Frame1", QRect(200, 88, 57, 17)},
                    PlacementCase{"Label4", "Frame1", QRect(112, 88, 57, 17)},
                    PlacementCase{"Label3", "Frame1", QRect(16, 88, 57, 17)}),
    caseName<PlacementCase>);

TEST_F(FormTest, LineCrossesTheFrameBetweenTheBands) {
    auto* line = control<LineControl>("Line1");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->parentWidget()->objectName(), u"Frame1"_s);
    // Endpoints are in Frame1 coordinates. Since Frame1 begins at x = 8, x = -8 is the window's
    // left edge, and x = 368 falls just inside Frame1's 369-pixel width.
    EXPECT_EQ(line->from(), QPoint(-8, 72));
    EXPECT_EQ(line->to(), QPoint(368, 72));
    EXPECT_EQ(line->colour(), systemColour(SystemColour::GrayText));
    // NoFocus keeps Line1 out of the chain checked in TabVisitsTheControlsInTheirTabIndexOrder.
    EXPECT_EQ(line->focusPolicy(), Qt::NoFocus);
}

TEST_F(FormTest, ColumnsBoxLiesInFrontOfTheFrame) {
    QLineEdit* text8 = box("Text8");
    // childAt returns the topmost visible child under a point given in form1 coordinates, which
    // are Text8's own parent coordinates. If Frame1 were stacked above Text8, the hit would be
    // Frame1 or one of its controls.
    QWidget* hit = form1->childAt(text8->geometry().center());
    ASSERT_NE(hit, nullptr);
    // A hit on a widget inside Text8 also counts as Text8 lying in front.
    EXPECT_TRUE(hit == text8 || text8->isAncestorOf(hit)) << hit->objectName().toStdString();
}

// ---------------------------------------------------------------------------------------------
struct CaptionCase {
    const char* name;
    const char16_t* caption;
};

void PrintTo(const CaptionCase& c, std::ostream* os) {
    *os << c.name;
}

class Caption : public FormTest, public testing::WithParamInterface<CaptionCase> {};

TEST_P(Caption, KeepsItsInnerSpaces) {
    QWidget* widget = control(GetParam().name);
    ASSERT_NE(widget, nullptr);
    QString shown;
    // Each widget class shows its caption through a different getter, so the casts pick the one
    // that applies. Any other class leaves shown empty and fails unless the expected caption is
    // empty.
    if (auto* button = qobject_cast<QPushButton*>(widget)) shown = button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) shown = label->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) shown = group->title();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) shown = edit->text();
    // The whole string is compared, so the spaces between the characters of captions such as the
    // button texts must survive exactly.
    EXPECT_EQ(shown, QString::fromUtf16(GetParam().caption));
}

// Help's caption is empty because the button shows an icon, checked in PicturesHaveTheirSizes. The
// Text boxes start empty except Text8, which starts at "1".
INSTANTIATE_TEST_SUITE_P(
    Form1, Caption,
    testing::Values(CaptionCase{"Frame1", u"校验位生成"}, CaptionCase{"Command7", u"粘 贴"},
                    CaptionCase{"Command5", u"复 制"}, CaptionCase{"Command3", u"批量生成"},
                    CaptionCase{"Help", u""}, CaptionCase{"Label2", u"列 数"},
                    CaptionCase{"Label5", u"终 止 号"}, CaptionCase{"Label4", u"起 始 号"},
                    CaptionCase{"Label3", u"TAC + FAC"}, CaptionCase{"Text8", u"1"},
                    CaptionCase{"Text1", u""}, CaptionCase{"Text2", u""}, CaptionCase{"Text3", u""},
                    CaptionCase{"Text4", u""}, CaptionCase{"Text5", u""}),
    caseName<CaptionCase>);

TEST_F(FormTest, OnlyTheColumnsBoxHasALengthLimit) {
    EXPECT_EQ(box("Text8")->maxLength(), 3);
    for (const char* name : {"Text1", "Text2", "Text3", "Text4", "Text5"}) {
        // A freshly built QLineEdit gives Qt's default limit, so the five boxes are compared with
        // that default rather than with a written number.
        EXPECT_EQ(box(name)->maxLength(), QLineEdit().maxLength()) << name;
        EXPECT_FALSE(box(name)->isReadOnly()) << name;
    }
}

// ---------------------------------------------------------------------------------------------
struct FontCase {
    const char* name;
    const char16_t* face;
    int pixelSize;
    int weight;
    bool italic;
};

void PrintTo(const FontCase& c, std::ostream* os) {
    *os << c.name;
}

class Fonts : public FormTest, public testing::WithParamInterface<FontCase> {};

TEST_P(Fonts, UseTheGivenFaceSizeAndWeight) {
    QWidget* widget = control(GetParam().name);
    ASSERT_NE(widget, nullptr);
    const QFont font = widget->font();
    EXPECT_EQ(font.family(), QString::fromUtf16(GetParam().face));
    // QFont::pixelSize returns -1 for a font sized in points, so these rows only match fonts that
    // were set in pixels.
    EXPECT_EQ(font.pixelSize(), GetParam().pixelSize);
    // Weights use Qt's 1 to 1000 scale, where 400 is normal and 700 is bold.
    EXPECT_EQ(font.weight(), GetParam().weight);
    EXPECT_EQ(font.italic(), GetParam().italic);
}

// 9 pt = 12 px, 10.5 pt = 14 px, 12 pt = 16 px at 96 dpi.
INSTANTIATE_TEST_SUITE_P(
    Form1, Fonts,
    testing::Values(
        FontCase{"Text8", u"宋体", 16, 700, false}, FontCase{"Frame1", u"黑体", 12, 400, true},
        FontCase{"Command7", u"宋体", 12, 700, false},
        FontCase{"Command5", u"宋体", 12, 700, false},
        FontCase{"Command3", u"宋体", 12, 700, false}, FontCase{"Text5", u"宋体", 16, 400, false},
        FontCase{"Text4", u"宋体", 16, 400, false}, FontCase{"Text3", u"宋体", 16, 400, false},
        FontCase{"Text1", u"宋体", 14, 400, false}, FontCase{"Text2", u"宋体", 14, 400, false},
        FontCase{"Label2", u"宋体", 12, 400, false}, FontCase{"Label3", u"宋体", 12, 400, false},
        FontCase{"Label4", u"宋体", 12, 400, false}, FontCase{"Label5", u"宋体", 12, 400, false}),
    caseName<FontCase>);

// ---------------------------------------------------------------------------------------------
TEST_F(FormTest, ColoursFollowTheSystemRoles) {
    // The frame and its labels use this fixed dark grey fill, while their text colour follows a
    // system role.
    const QColor grey(64, 64, 64);
    auto* frame = control("Frame1");
    EXPECT_EQ(frame->palette().color(QPalette::Window), grey);
    EXPECT_EQ(frame->palette().color(QPalette::WindowText),
              systemColour(SystemColour::HighlightText));
    // Without autoFillBackground the group box would not paint its palette's Window colour, and
    // the grey would not show.
    EXPECT_TRUE(frame->autoFillBackground());
    for (const char* name : {"Label2", "Label4", "Label5"}) {
        EXPECT_EQ(control(name)->palette().color(QPalette::Window), grey) << name;
        EXPECT_EQ(control(name)->palette().color(QPalette::WindowText),
                  systemColour(SystemColour::HighlightText))
            << name;
    }
    EXPECT_EQ(control("Label3")->palette().color(QPalette::WindowText),
              systemColour(SystemColour::CaptionText));
    // Text8's base comes from the application's tooltip base colour, while Text1 keeps the
    // ordinary base.
    EXPECT_EQ(box("Text8")->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::ToolTipBase));
    EXPECT_EQ(box("Text1")->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Base));
}

TEST_F(FormTest, TabVisitsTheControlsInTheirTabIndexOrder) {
    // Text1 holds focus right after the window is shown, so it is where the chain starts.
    EXPECT_EQ(focusName(), u"Text1"_s);
    QStringList visited;
    // Ten presses cover the nine other focusable controls and wrap back to Text1, which shows the
    // chain is closed. Frame1, the labels and Line1 do not appear.
    for (int i = 0; i < 10; ++i) {
        // The key goes to whichever widget holds focus at that moment, because that is where Tab
        // is handled.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << focusName();
    }
    EXPECT_EQ(visited,
              (QStringList{u"Text3"_s, u"Text4"_s, u"Text5"_s, u"Text2"_s, u"Command3"_s,
                           u"Command5"_s, u"Command7"_s, u"Text8"_s, u"Help"_s, u"Text1"_s}));
}

TEST_F(FormTest, PicturesHaveTheirSizes) {
    auto* help = control<QPushButton>("Help");
    EXPECT_EQ(help->iconSize(), QSize(12, 17));
    // The button's icon size and the first size its icon offers are both 12 by 17, so the picture
    // is drawn without scaling.
    EXPECT_EQ(help->icon().availableSizes().value(0), QSize(12, 17));
    Form3* form3 = openHelp();
    ASSERT_NE(form3, nullptr);
    auto* image = form3->findChild<QLabel*>(u"Image1"_s);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixmap().size(), QSize(74, 15));
}

// ---------------------------------------------------------------------------------------------
TEST_F(FormTest, TypedBodyIsCompletedAndClearedAgain) {
    // keyClicks sends one key at a time, so the box reacts after each digit. Only at the
    // fourteenth digit does Text2 show the 15-digit number, with the Luhn digit 8 appended.
    QTest::keyClicks(box("Text1"), u"49015420323751"_s);
    EXPECT_EQ(box("Text2")->text(), u"490154203237518"_s);
    // Backspace leaves 13 digits, which no longer make a body, so Text2 is cleared.
    QTest::keyClick(box("Text1"), Qt::Key_Backspace);
    EXPECT_EQ(box("Text2")->text(), QString());
}

TEST_F(FormTest, PastingNineDigitsIntoTacFacKeepsEightAndMovesOn) {
    box("Text3")->setFocus();
    // This path uses QLineEdit's own paste from the system clipboard, unlike Command7, which reads
    // user.clipboard.
    QGuiApplication::clipboard()->setText(u"123456789"_s);
    QTest::keySequence(box("Text3"), QKeySequence::Paste);
    // Text3 holds 8 characters, so the ninth digit is cut off. With the box then exactly full,
    // focus moves to Text4.
    EXPECT_EQ(box("Text3")->text(), u"12345678"_s);
    EXPECT_EQ(focusName(), u"Text4"_s);
}

TEST_F(FormTest, FullSerialsMoveTheFocusOn) {
    box("Text4")->setFocus();
    // Six characters fill a serial box, and focus then moves to the next control of the batch
    // band: Text5 first, then Command3.
    QTest::keyClicks(box("Text4"), u"000001"_s);
    EXPECT_EQ(focusName(), u"Text5"_s);
    QTest::keyClicks(box("Text5"), u"000003"_s);
    EXPECT_EQ(focusName(), u"Command3"_s);
}

TEST_F(FormTest, PasteAndCopyButtonsUseTheClipboard) {
    // Command7 reads this string from the ScriptedUser rather than from the system clipboard.
    user.clipboard = u"49015420323751"_s;
    QTest::mouseClick(control<QPushButton>("Command7"), Qt::LeftButton);
    EXPECT_EQ(box("Text1")->text(), u"49015420323751"_s);
    EXPECT_EQ(box("Text2")->text(), u"490154203237518"_s);

    // Clearing first shows that Command5 itself wrote the full 15-digit number; the write count of
    // 1 shows one write per click.
    user.clipboard.clear();
    QTest::mouseClick(control<QPushButton>("Command5"), Qt::LeftButton);
    EXPECT_EQ(user.clipboard, u"490154203237518"_s);
    EXPECT_EQ(user.clipboardWrites, 1);
}

TEST_F(FormTest, BatchButtonWritesImeiCsvIntoTheCurrentFolder) {
    // The batch writes imei.csv into the process's current folder, so the test moves into a fresh
    // temporary folder.
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(directory.path()));

    QTest::keyClicks(box("Text3"), u"35693803"_s);
    QTest::keyClicks(box("Text4"), u"1"_s);
    QTest::keyClicks(box("Text5"), u"3"_s);
    // Text8 starts at "1" and takes at most 3 characters, so typing would append to it. setText
    // replaces it with a column count of 2.
    box("Text8")->setText(u"2"_s);
    QTest::mouseClick(control<QPushButton>("Command3"), Qt::LeftButton);

    QFile csv(QDir(directory.path()).filePath(u"imei.csv"_s));
    const bool opened = csv.open(QIODevice::ReadOnly);
    const QByteArray written = csv.readAll();
    // The expected bytes come from a file in the test data folder, so line endings and column
    // layout are compared exactly.
    QFile expected(QStringLiteral(TALLISK_TEST_DATA "/two_columns_1_to_3.csv"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    // The previous folder is restored before any assertion on the output. A failing ASSERT then
    // cannot leave the process inside the folder that QTemporaryDir removes on destruction.
    QDir::setCurrent(previous);

    ASSERT_TRUE(opened);
    EXPECT_EQ(written, expected.readAll());
    // After the click the serial boxes hold the typed "1" and "3" zero-filled to six characters.
    EXPECT_EQ(box("Text4")->text(), u"000001"_s);
    EXPECT_EQ(box("Text5")->text(), u"000003"_s);
    EXPECT_EQ(focusName(), u"Command3"_s);
    // The single message ends with 3, the number of entries written for serials 1 to 3.
    EXPECT_EQ(user.messages, QStringList{u"校验位生成完毕 ！数量: 3"_s});
}

// ---------------------------------------------------------------------------------------------
TEST(HelpText, Has1008CharactersAndFiveNumberedParagraphs) {
    EXPECT_EQ(helpText().size(), 1008);
    // The display form has the same 1008 characters as the stored text.
    EXPECT_EQ(helpTextForDisplay().size(), 1008);
    const QStringList paragraphs = helpParagraphs();
    ASSERT_EQ(paragraphs.size(), 5);
    EXPECT_TRUE(paragraphs.at(3).contains(u"名为    “imei.csv”"_s));

    const QStringList lines = helpTextForDisplay().split(u'\n');
    ASSERT_EQ(lines.size(), 6);  // the text ends with a line break
    for (int i = 0; i < 5; ++i) {
        // Each display line is numbered 1 to 5, and trimming it gives the matching paragraph, so
        // the two forms differ only in the whitespace between paragraphs.
        EXPECT_TRUE(lines.at(i).startsWith(QString::number(i + 1) + u"、"_s)) << i;
        EXPECT_EQ(lines.at(i).trimmed(), paragraphs.at(i)) << i;
    }
    // helpText joins the five paragraphs with runs of 103, 95, 76 and 82 spaces and ends with 175.
    // Those paddings total 531, so the paragraphs together come to 1008 − 531 = 477 characters.
    EXPECT_EQ(helpText(), paragraphs.at(0) + QString(103, u' ') + paragraphs.at(1) +
                              QString(95, u' ') + paragraphs.at(2) + QString(76, u' ') +
                              paragraphs.at(3) + QString(82, u' ') + paragraphs.at(4) +
                              QString(175, u' '));
}

TEST_F(FormTest, HelpWindowIsModelessFixedAndReused) {
    Form3* form3 = openHelp();
    ASSERT_NE(form3, nullptr);
    // Waits until the help window is shown on the platform, so the geometry and childAt checks
    // below see a laid-out window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form3));
    EXPECT_EQ(form3->objectName(), u"Form3"_s);
    EXPECT_EQ(form3->windowTitle(), u"Help"_s);
    EXPECT_EQ(form3->size(), QSize(364, 330));
    EXPECT_EQ(form3->minimumSize(), form3->maximumSize());
    EXPECT_FALSE(form3->isModal());
    // A modeless window leaves no active modal widget and keeps form1 enabled.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_FALSE(form3->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form3->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form3->palette().color(QPalette::Window), QColor(Qt::black));

    auto* label = form3->findChild<QLabel*>(u"Label1"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry(), QRect(8, 8, 345, 313));
    EXPECT_EQ(label->text(), helpTextForDisplay());
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(192, 192, 192));
    auto* image = form3->findChild<QLabel*>(u"Image1"_s);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->geometry(), QRect(264, 280, 74, 15));
    // Image1 lies inside Label1's rectangle, x 264 to 338 within 8 to 353, so childAt at its
    // centre shows that Image1 is stacked above the label.
    EXPECT_EQ(form3->childAt(image->geometry().center()), image) << "the signature lies on top";

    // A second click while the window is open must return the same window rather than a new one.
    EXPECT_EQ(openHelp(), form3);
}

TEST_F(FormTest, ClosingTheMainWindowClosesHelp) {
    // QPointer becomes null when the Form3 is deleted, which lets the test tell a deleted window
    // from a merely hidden one.
    QPointer<Form3> form3 = openHelp();
    ASSERT_TRUE(form3);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form3.data()));
    form1->close();
    // Delivers pending deleteLater requests now; otherwise a window scheduled for deletion would
    // still exist when checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form3.isNull() || !form3->isVisible());
    EXPECT_FALSE(form1->isVisible());
}

TEST_F(FormTest, HelpWindowClosedByTheUserIsCreatedAgain) {
    QPointer<Form3> first = openHelp();
    ASSERT_TRUE(first);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After close and the deferred deletes the first window is gone, so the next click must build
    // a new one.
    EXPECT_TRUE(first.isNull());
    Form3* second = openHelp();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
}

}  // namespace
}  // namespace tallisk

int main(int argc, char* argv[]) {
    // Must run before QApplication is constructed, since that is when the platform is chosen. A
    // platform already named in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Runs once the application exists and before any test builds a window.
    tallisk::installFontSubstitutes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
