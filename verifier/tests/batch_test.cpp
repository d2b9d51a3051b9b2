/*
 * Drives the batch handler through a fake form and a scripted user. Each run is judged by the
 * imei.csv it writes, compared byte for byte with fixtures, by the messages shown, and by the
 * boxes afterwards. Every test gets a fresh temporary folder as current directory, since the
 * handler writes imei.csv there. A parameter table covers column counts, serial ranges and invalid
 * input. Separate tests cover large runs, reruns, and write failures injected with the fault
 * helpers on Linux. The last ones check box limits and the clipboard buttons.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fake_form.h"
#include "handlers.h"
#include "numbrook/testing/faults.h"
#include "numbrook/testing/gtest_files.h"

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace tallisk {
namespace {

using testing_support::FakeForm;
using testing_support::ScriptedUser;

using numbrook::testing_support::CurrentFolder;
using numbrook::testing_support::FileSizeLimit;
using numbrook::testing_support::readAll;
using numbrook::testing_support::ReadOnlyFolder;

// Reads a fixture from the folder named by TALLISK_TEST_DATA. A missing fixture comes back as
// readAll's marker text.
QByteArray fixture(const char* name) {
    return readAll(QStringLiteral(TALLISK_TEST_DATA "/") + QString::fromUtf8(name));
}

// Every test runs in a fresh current directory, where the batch writes imei.csv.
class BatchTest : public testing::Test {
protected:
    // Stops the test if the temporary folder could not be made or entered, so nothing is written
    // into the real working folder. attach is called only after both checks pass.
    void SetUp() override {
        ASSERT_TRUE(directory_.isValid());
        ASSERT_TRUE(inFolder_.entered());
        form.attach(handlers);
    }

    // Sets the four boxes the batch reads, then clears focusMoves. Tests then see only the focus
    // moves the click makes, not those caused by filling.
    void fill(const QString& tacFac, const QString& start, const QString& end,
              const QString& columns) {
        form.setBoxText(Box::Text3, tacFac);
        form.setBoxText(Box::Text4, start);
        form.setBoxText(Box::Text5, end);
        form.setBoxText(Box::Text8, columns);
        form.focusMoves.clear();
    }
    // Full path of imei.csv inside the temporary folder, which is the same file the handler writes
    // by its relative name.
    QString csvPath() const { return QDir(directory_.path()).filePath(u"imei.csv"_s); }
    bool csvExists() const { return QFileInfo::exists(csvPath()); }
    QByteArray csv() const { return readAll(csvPath()); }
    // Puts an earlier run's file in place. WriteOnly truncates any existing one.
    void writeEarlierCsv(const QByteArray& bytes) {
        QFile file(csvPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Lists every entry, hidden ones included, so a leftover temporary file of the save would show
    // up.
    QStringList directoryEntries() const {
        return QDir(directory_.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // handlers refers to form and user, so both are declared, and therefore constructed, before
    // it.
    FakeForm form;
    ScriptedUser user;
    Handlers handlers{form, user};

private:
    // Declared before inFolder_, so the folder exists before it is entered. On destruction the
    // earlier current directory is restored before the folder is deleted.
    QTemporaryDir directory_;
    // Every test runs in the fresh folder, where the batch writes imei.csv.
    CurrentFolder inFolder_{directory_.path()};
};

// ---------------------------------------------------------------------------------------------
struct BatchCase {
    // Row name, used as the test name and in failure output.
    const char* name;
    QString tacFac, start, end, columns;
    const char* expectedCsv;  // fixture in tests/data; nullptr: no imei.csv at all
    // Exactly the messages the scripted user must have been shown, in order. Empty means none.
    QStringList messages;
    // Text of the start, end and columns boxes after the click. These show zero-filling and any
    // rewrite of the column count.
    QString startAfter, endAfter, columnsAfter;
};

// Prints just the name, so failing rows are named instead of dumped field by field.
void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.name;
}

// Same fixture as BatchTest, fed one BatchCase per test.
class BatchCases : public BatchTest, public testing::WithParamInterface<BatchCase> {};

TEST_P(BatchCases, WritesExactlyTheExpectedFile) {
    const BatchCase& c = GetParam();
    fill(c.tacFac, c.start, c.end, c.columns);

    handlers.command3Clicked();

    if (c.expectedCsv) {
        const QByteArray expected = fixture(c.expectedCsv);
        // Guards against an empty fixture, which would make the comparison meaningless.
        ASSERT_FALSE(expected.isEmpty()) << c.expectedCsv;
        EXPECT_EQ(csv(), expected);
    } else {
        // Rows with no expected file must leave no imei.csv at all.
        EXPECT_FALSE(csvExists());
    }
    EXPECT_EQ(user.messages, c.messages);
    EXPECT_EQ(form.boxText(Box::Text4), c.startAfter);
    EXPECT_EQ(form.boxText(Box::Text5), c.endAfter);
    EXPECT_EQ(form.boxText(Box::Text8), c.columnsAfter);
    // Only imei.csv itself may remain: one entry after a successful run and none after a refused
    // one.
    EXPECT_EQ(directoryEntries().size(), c.expectedCsv ? 1 : 0)
        << "no temporary file may stay behind";
}

// Eight digits with no leading zero, the valid TAC+FAC used by most rows.
const QString kTacFac = u"35693803"_s;
// Completion message for a run of three entries.
const QString kDone3 = u"校验位生成完毕 ！数量: 3"_s;

// Worked rows: with 2 columns and serials 1 to 4, position 4 fills a row and writes it. Serial 4
// is also the last, so the now empty row is written too, hence the empty line. Columns 1.9 is
// below 2 and gives one column, while 2.4 rounds to 2. With 999 columns no row ever fills, so all
// three entries go out as one row at the last serial. Columns 0, -5 and ab end as one column, and
// the box is expected to read back as " 1".
INSTANTIATE_TEST_SUITE_P(Table, BatchCases,
                         testing::Values(BatchCase{"OneColumnOneToThree",
                                                   kTacFac,
                                                   u"1"_s,
                                                   u"3"_s,
                                                   u"1"_s,
                                                   "one_column_1_to_3.csv",
                                                   {kDone3},
                                                   u"000001"_s,
                                                   u"000003"_s,
                                                   u"1"_s},
                                         BatchCase{"TwoColumnsOneToThree",
                                                   kTacFac,
                                                   u"1"_s,
                                                   u"3"_s,
                                                   u"2"_s,
                                                   "two_columns_1_to_3.csv",
                                                   {kDone3},
                                                   u"000001"_s,
                                                   u"000003"_s,
                                                   u"2"_s},
                                         BatchCase{"TwoColumnsOneToFourEndWithEmptyLine",
                                                   kTacFac,
                                                   u"000001"_s,
                                                   u"000004"_s,
                                                   u"2"_s,
                                                   "two_columns_1_to_4.csv",
                                                   {u"校验位生成完毕 ！数量: 4"_s},
                                                   u"000001"_s,
                                                   u"000004"_s,
                                                   u"2"_s},
                                         BatchCase{"SerialsAcross99999",
                                                   kTacFac,
                                                   u"099999"_s,
                                                   u"100001"_s,
                                                   u"1"_s,
                                                   "one_column_across_99999.csv",
                                                   {kDone3},
                                                   u"099999"_s,
                                                   u"100001"_s,
                                                   u"1"_s},
                                         BatchCase{"MoreColumnsThanEntriesMakeOneRow",
                                                   kTacFac,
                                                   u"1"_s,
                                                   u"3"_s,
                                                   u"999"_s,
                                                   "one_row_1_to_3.csv",
                                                   {kDone3},
                                                   u"000001"_s,
                                                   u"000003"_s,
                                                   u"999"_s},
                                         BatchCase{"ZeroColumnsBecomeOne",
                                                   kTacFac,
                                                   u"1"_s,
                                                   u"3"_s,
                                                   u"0"_s,
                                                   "one_column_1_to_3.csv",
                                                   {kDone3},
                                                   u"000001"_s,
                                                   u"000003"_s,
                                                   u" 1"_s},
                                         BatchCase{"NegativeColumnsBecomeOne",
                                                   kTacFac,
                                                   u"1"_s,
                                                   u"3"_s,
                                                   u"-5"_s,
                                                   "one_column_1_to_3.csv",
                                                   {kDone3},
                                                   u"000001"_s,
                                                   u"000003"_s,
                                                   u" 1"_s},
                                         BatchCase{"NonNumericColumnsBecomeOne",
                                                   kTacFac,
                                                   u"1"_s,
                                                   u"3"_s,
                                                   u"ab"_s,
                                                   "one_column_1_to_3.csv",
                                                   {kDone3},
                                                   u"000001"_s,
                                                   u"000003"_s,
                                                   u" 1"_s},
                                         BatchCase{"ColumnsBelowTwoMeanOneColumn",
                                                   kTacFac,
                                                   u"1"_s,
                                                   u"3"_s,
                                                   u"1.9"_s,
                                                   "one_column_1_to_3.csv",
                                                   {kDone3},
                                                   u"000001"_s,
                                                   u"000003"_s,
                                                   u"1.9"_s},
                                         BatchCase{"ColumnsRoundToNearest",
                                                   kTacFac,
                                                   u"1"_s,
                                                   u"3"_s,
                                                   u"2.4"_s,
                                                   "two_columns_1_to_3.csv",
                                                   {kDone3},
                                                   u"000001"_s,
                                                   u"000003"_s,
                                                   u"2.4"_s},
                                         BatchCase{"FractionalEndStillClosesLastRow",
                                                   kTacFac,
                                                   u"1"_s,
                                                   u"3.5"_s,
                                                   u"2"_s,
                                                   "two_columns_1_to_3.csv",
                                                   {kDone3},
                                                   u"000001"_s,
                                                   u"0003.5"_s,
                                                   u"2"_s},
                                         BatchCase{"EndBelowStart",
                                                   kTacFac,
                                                   u"5"_s,
                                                   u"3"_s,
                                                   u"1"_s,
                                                   nullptr,
                                                   {u"终止号小于起始号！"_s},
                                                   u"000005"_s,
                                                   u"000003"_s,
                                                   u"1"_s},
                                         BatchCase{"EmptyBoxes",
                                                   u""_s,
                                                   u""_s,
                                                   u""_s,
                                                   u"1"_s,
                                                   nullptr,
                                                   {u"TAC+FAC请输入8位整数"_s},
                                                   u""_s,
                                                   u""_s,
                                                   u"1"_s},
                                         BatchCase{"ShortTacFacWarnsAndStops",
                                                   u"12345"_s,
                                                   u"1"_s,
                                                   u"3"_s,
                                                   u"1"_s,
                                                   nullptr,
                                                   {u"TAC+FAC请输入8位整数"_s},
                                                   u"000001"_s,
                                                   u"000003"_s,
                                                   u"1"_s},
                                         BatchCase{"TacFacStartingWithZeroStopsSilently",
                                                   u"03569380"_s,
                                                   u"1"_s,
                                                   u"3"_s,
                                                   u"1"_s,
                                                   nullptr,
                                                   {},
                                                   u"000001"_s,
                                                   u"000003"_s,
                                                   u"1"_s},
                                         BatchCase{"SevenDigitTacFacStopsSilently",
                                                   u"3569380"_s,
                                                   u"1"_s,
                                                   u"3"_s,
                                                   u"1"_s,
                                                   nullptr,
                                                   {},
                                                   u"000001"_s,
                                                   u"000003"_s,
                                                   u"1"_s}),
                         [](const testing::TestParamInfo<BatchCase>& info) {
                             // The row name becomes the test name, so each must be unique and a
                             // valid GoogleTest name.
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
TEST_F(BatchTest, ZeroFillingMovesTheFocusOnToTheButton) {
    // Only moves made by the click count, since fill cleared the earlier ones. Zero-filling the
    // serials is expected to move focus to Text5 and then to Command3.
    fill(kTacFac, u"1"_s, u"3"_s, u"1"_s);
    handlers.command3Clicked();
    EXPECT_EQ(form.focusMoves, (std::vector{FocusTarget::Text5, FocusTarget::Command3}));
}

// 60001 entries with the columns box at 1. The handler is expected to rewrite the box as " 2" and
// write two entries per row.
TEST_F(BatchTest, Over60000EntriesAddAColumn) {
    fill(kTacFac, u"000001"_s, u"060001"_s, u"1"_s);
    handlers.command3Clicked();

    EXPECT_EQ(form.boxText(Box::Text8), u" 2"_s);
    EXPECT_EQ(user.messages, QStringList{u"校验位生成完毕 ！数量: 60001"_s});

    const QByteArray bytes = csv();
    // A full row is two entries of 15 digits plus a comma each, 32 bytes, then CR LF, making 34.
    // 30000 rows hold 60000 entries. The last row holds serial 60001 alone: 16 bytes plus CR LF,
    // making 18. Since 60001 is odd, no empty line follows.
    ASSERT_EQ(bytes.size(), 30000 * 34 + 18);
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 30002);  // the text ends with a line feed
    // Serials 000001 and 000002 carry check digits 3 and 1. The line keeps its CR because the
    // split is on LF only.
    EXPECT_EQ(lines.first(), "356938030000013,356938030000021,\r");
    // The last non-empty line holds the single entry for serial 060001.
    EXPECT_EQ(lines.at(30000), "356938030600010,\r");
    EXPECT_TRUE(lines.last().isEmpty());

    // Entries run on serial by serial, row by row.
    int expectedSerial = 1;
    for (qsizetype i = 0; i < 30001; ++i) {
        // chopped(1) drops the CR. The trailing comma leaves an empty last piece, which is
        // skipped.
        for (const QByteArray& entry : lines.at(i).chopped(1).split(',')) {
            if (entry.isEmpty()) continue;
            ASSERT_EQ(entry.size(), 15);
            // Characters 9 to 14 of an entry are its six-digit serial, after the eight of TAC+FAC.
            ASSERT_EQ(entry.mid(8, 6).toInt(), expectedSerial) << "line " << i + 1;
            ++expectedSerial;
        }
    }
    // Ending one past 60001 means every serial appeared once and in order.
    EXPECT_EQ(expectedSerial, 60002);
}

// An earlier file far longer than the new one must not leave its tail behind.
TEST_F(BatchTest, RerunReplacesTheWholeFile) {
    writeEarlierCsv(QByteArray(5000, 'x'));
    fill(kTacFac, u"1"_s, u"3"_s, u"1"_s);
    handlers.command3Clicked();
    EXPECT_EQ(csv(), fixture("one_column_1_to_3.csv"));
}

// A refused run must not touch the earlier file, not even to truncate it.
TEST_F(BatchTest, EndBelowStartLeavesTheEarlierFileUntouched) {
    const QByteArray earlier = "earlier run\r\n";
    writeEarlierCsv(earlier);
    fill(kTacFac, u"5"_s, u"3"_s, u"1"_s);

    handlers.command3Clicked();

    EXPECT_EQ(csv(), earlier);
    EXPECT_EQ(user.messages, QStringList{u"终止号小于起始号！"_s});
}

TEST_F(BatchTest, UnopenableFileIsReportedWithItsReason) {
    // A folder named imei.csv makes the file impossible to open for writing.
    ASSERT_TRUE(QDir().mkdir(u"imei.csv"_s));
    fill(kTacFac, u"1"_s, u"3"_s, u"1"_s);

    handlers.command3Clicked();

    ASSERT_EQ(user.messages.size(), 1);
    // The message must name the full native path. Running more than ten characters past that
    // prefix shows that a reason follows.
    const QString expectedStart = u"无法写入文件“%1”："_s.arg(QDir::toNativeSeparators(csvPath()));
    EXPECT_TRUE(user.messages.first().startsWith(expectedStart))
        << user.messages.first().toStdString();
    EXPECT_GT(user.messages.first().size(), expectedStart.size() + 10) << "the reason is missing";
    // The folder standing in the way is left as it was.
    EXPECT_TRUE(QFileInfo(csvPath()).isDir());
}

#if defined(Q_OS_LINUX)
// A 64 KiB size limit against a file of 1,020,018 bytes makes a write fail partway through.
TEST_F(BatchTest, FailedWriteKeepsTheEarlierFileAndSaysWhy) {
    const QByteArray earlier = fixture("two_columns_1_to_4.csv");
    writeEarlierCsv(earlier);
    fill(kTacFac, u"000001"_s, u"060001"_s, u"1"_s);
    {
        FileSizeLimit limit(64 * 1024);
        // Without the limit the run would succeed and the test would prove nothing.
        ASSERT_TRUE(limit.active());
        // The limit is lifted at the end of the block, before the file is read back.
        handlers.command3Clicked();
    }

    // The earlier file must stay byte for byte and be the only entry. The partial output may
    // neither replace it nor remain as a temporary file.
    EXPECT_EQ(csv(), earlier);
    ASSERT_EQ(user.messages.size(), 1) << "no completion message after a failed write";
    const QString message = user.messages.first();
    EXPECT_TRUE(
        message.startsWith(u"无法写入文件“%1”："_s.arg(QDir::toNativeSeparators(csvPath()))))
        << message.toStdString();
    EXPECT_EQ(directoryEntries(), QStringList{u"imei.csv"_s})
        << "no temporary file may stay behind";
}
#endif

#if defined(Q_OS_LINUX)
// The same failure with no earlier file must leave the folder empty.
TEST_F(BatchTest, FailedWriteWithoutEarlierFileLeavesNoFile) {
    fill(kTacFac, u"000001"_s, u"060001"_s, u"1"_s);
    {
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.active());
        handlers.command3Clicked();
    }

    ASSERT_EQ(user.messages.size(), 1);
    EXPECT_TRUE(user.messages.first().startsWith(u"无法写入文件"_s))
        << user.messages.first().toStdString();
    EXPECT_TRUE(directoryEntries().isEmpty()) << directoryEntries().join(u' ').toStdString();
}

// A non-root user's folder loses its write permission, while root gets a read-only bind mount
// instead. A skip inside the block still runs the ReadOnlyFolder destructor.
TEST_F(BatchTest, ReadOnlyFolderIsReported) {
    const QByteArray earlier = "earlier run\r\n";
    writeEarlierCsv(earlier);
    fill(kTacFac, u"1"_s, u"3"_s, u"1"_s);
    {
        ReadOnlyFolder readOnly(QDir::currentPath());
        if (!readOnly.active()) GTEST_SKIP() << "root without mount namespaces writes anywhere";
        handlers.command3Clicked();
    }

    ASSERT_EQ(user.messages.size(), 1);
    EXPECT_TRUE(user.messages.first().startsWith(
        u"无法写入文件“%1”："_s.arg(QDir::toNativeSeparators(csvPath()))))
        << user.messages.first().toStdString();
    // Neither the file nor the folder listing may change.
    EXPECT_EQ(csv(), earlier);
    EXPECT_EQ(directoryEntries(), QStringList{u"imei.csv"_s});
}

// The working folder is removed while the program runs: its path is gone, and nothing may be
// written anywhere else instead (a path built on the empty current path would be /imei.csv).
TEST_F(BatchTest, RemovedWorkingFolderIsReported) {
    // Recorded first, so the final check holds whether or not /imei.csv existed before.
    const bool rootFileBefore = QFileInfo::exists(u"/imei.csv"_s);
    ASSERT_TRUE(QDir().mkdir(u"gone"_s));
    ASSERT_TRUE(QDir::setCurrent(u"gone"_s));
    // Removes the folder that is now current, by its absolute path. The process keeps it as its
    // current directory even though it no longer exists.
    ASSERT_EQ(::rmdir(QFile::encodeName(QDir::currentPath()).constData()), 0);
    fill(kTacFac, u"1"_s, u"3"_s, u"1"_s);

    handlers.command3Clicked();

    ASSERT_EQ(user.messages.size(), 1);
    // The expected message names imei.csv with no folder in front.
    EXPECT_TRUE(user.messages.first().startsWith(u"无法写入文件“imei.csv”："_s))
        << user.messages.first().toStdString();
    EXPECT_EQ(QFileInfo::exists(u"/imei.csv"_s), rootFileBefore);
}
#endif

// ---------------------------------------------------------------------------------------------
TEST_F(BatchTest, PastedTacFacIsCutToEightAndMovesOn) {
    // A nine-character text is expected to be cut to eight, with focus moving on to the start box.
    form.setBoxText(Box::Text3, u"123456789"_s);
    EXPECT_EQ(form.boxText(Box::Text3), u"12345678"_s);
    EXPECT_EQ(form.focusMoves, std::vector{FocusTarget::Text4});
}

// Each box is cut to six characters. Filling both moves focus to the end box and then to the batch
// button.
TEST_F(BatchTest, SerialBoxesCutToSixAndMoveOn) {
    form.setBoxText(Box::Text4, u"1234567"_s);
    form.setBoxText(Box::Text5, u"7654321"_s);
    EXPECT_EQ(form.boxText(Box::Text4), u"123456"_s);
    EXPECT_EQ(form.boxText(Box::Text5), u"765432"_s);
    EXPECT_EQ(form.focusMoves, (std::vector{FocusTarget::Text5, FocusTarget::Command3}));
}

TEST_F(BatchTest, PasteAndCopyGoThroughTheClipboard) {
    // command7 pastes fourteen digits into Text1, and Text2 is expected to hold them with the
    // check digit 8 appended.
    user.clipboard = u"49015420323751"_s;
    handlers.command7Clicked();
    EXPECT_EQ(form.boxText(Box::Text1), u"49015420323751"_s);
    EXPECT_EQ(form.boxText(Box::Text2), u"490154203237518"_s);

    user.clipboard = u"something else"_s;
    // command5 copies the result box to the clipboard, replacing what was there.
    handlers.command5Clicked();
    EXPECT_EQ(user.clipboard, u"490154203237518"_s);

    // With thirteen digits the input is incomplete, and the result box is expected to be empty.
    form.setBoxText(Box::Text1, u"4901542032375"_s);
    EXPECT_EQ(form.boxText(Box::Text2), QString());
}

}  // namespace
}  // namespace tallisk
