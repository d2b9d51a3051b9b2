// Hostile texts pasted and typed into every box of the real main window, then the batch button:
// nothing crashes or hangs, the boxes keep their limits, and imei.csv is whole or absent.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "fake_form.h"
#include "form1.h"
#include "handlers.h"
#include "imei_text.h"
#include "numbrook/testing/faults.h"
#include "numbrook/testing/hostile_texts.h"

using namespace Qt::StringLiterals;

namespace tallisk {
namespace {

using testing_support::ScriptedUser;

using numbrook::testing_support::CurrentFolder;
using numbrook::testing_support::HostileText;
using numbrook::testing_support::hostileTexts;

// The parameter is the object name of the box that receives every hostile text.
class FormHostileTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(directory_.isValid());
        ASSERT_TRUE(inFolder_.entered());
        // Built after the current folder is changed, so any imei.csv lands in the temporary
        // folder.
        form1_ = std::make_unique<Form1>(user_);
        form1_->show();
        form1_->activateWindow();
        // Waits until the window is active so that focus, key and input-method events reach its
        // boxes.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form1_.get()));
    }
    // Destroys the window before the fixture members go, while the temporary folder is still
    // current.
    void TearDown() override { form1_.reset(); }
    QLineEdit* box(const char* name) const {
        // Returns null when no box has that name. The test checks for this.
        return form1_->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    QStringList entries() const {
        return QDir(directory_.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    ScriptedUser user_;
    std::unique_ptr<Form1> form1_;

private:
    QTemporaryDir directory_;
    CurrentFolder inFolder_{directory_.path()};
};

TEST_P(FormHostileTest, PastedAndTypedTextsKeepTheLimits) {
    QLineEdit* target = box(GetParam());
    ASSERT_NE(target, nullptr);
    // A valid TAC+FAC and serials, so a click can write a real batch unless the target box
    // replaces one of them.
    QTest::keyClicks(box("Text3"), u"35693803"_s);
    QTest::keyClicks(box("Text4"), u"1"_s);
    QTest::keyClicks(box("Text5"), u"3"_s);
    auto* batch = form1_->findChild<QPushButton*>(u"Command3"_s);
    ASSERT_NE(batch, nullptr);

    // Texts go into the same box in turn without a reset, so each one meets whatever earlier ones
    // left behind.
    for (const HostileText& hostile : hostileTexts()) {
        SCOPED_TRACE(hostile.name);
        // Selecting all first makes the paste replace the whole content.
        target->selectAll();
        target->setFocus();
        QGuiApplication::clipboard()->setText(hostile.text);
        QTest::keySequence(target, QKeySequence::Paste);
        // Chinese arrives through the input method, as a committed string.
        QInputMethodEvent typed;
        // A committed Chinese character and full-width minus, inserted after the pasted text.
        typed.setCommitString(u"号－"_s);
        QCoreApplication::sendEvent(target, &typed);
        QTest::mouseClick(batch, Qt::LeftButton);

        // The columns box may hold at most three characters.
        EXPECT_LE(box("Text8")->text().size(), 3);
        EXPECT_LE(characterCount(trimSpaces(box("Text3")->text())), 8);
        EXPECT_LE(characterCount(trimSpaces(box("Text4")->text())), 6);
        EXPECT_LE(characterCount(trimSpaces(box("Text5")->text())), 6);
        // The result box is editable like the others; only the program's own result is checked.
        if (target != box("Text2")) {
            const QString full = box("Text2")->text();
            EXPECT_TRUE(full.isEmpty() || full == completeImei(box("Text1")->text()))
                << full.toStdString();
        }
        // Either no file yet or only imei.csv. A leftover temporary file would fail here.
        EXPECT_TRUE(entries().isEmpty() || entries() == QStringList{u"imei.csv"_s});
        // Any message other than the two warnings or a completion count means an unexpected path
        // was taken.
        for (const QString& message : user_.messages) {
            EXPECT_TRUE(message == tacFacMessage() || message == endBelowStartMessage() ||
                        message.startsWith(u"校验位生成完毕 ！数量:"_s))
                << message.toStdString();
        }
        // Cleared so each text is judged only by its own messages.
        user_.messages.clear();
    }
}

// One test per box, each named after its box.
INSTANTIATE_TEST_SUITE_P(Boxes, FormHostileTest,
                         testing::Values("Text1", "Text2", "Text3", "Text4", "Text5", "Text8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
}  // namespace tallisk
