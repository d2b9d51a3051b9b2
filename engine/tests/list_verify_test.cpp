/*
 * Checks verifyLists, which reads one or more list files, gives each number field a verdict and
 * marks repeats against their first occurrence. The verify helper turns the run's row and
 * readError callbacks into strings and reason texts. Each test therefore writes its files into the
 * fixture's temporary directory, runs once and compares whole row lists. File indexes in rows
 * follow the order of the paths given, and list lines and fields count from 1. A last test drives
 * KeyTable directly through its growth.
 */
#include "numbrook/list_verify.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "key_table.h"
#include "numbrook/testing/gtest_files.h"

namespace numbrook {
namespace {

// The rows a run gives, as "FILE:LINE:FIELD:TEXT:VERDICT[:FIRSTFILE:FIRSTLINE]".
struct VerifyRun {
    // Counts and flags for the whole run, as verifyLists returns them.
    VerifyResult result;
    std::vector<std::string> rows;
    // One reason text for each file that could not be read, in the order reported.
    std::vector<std::string> errors;
};

VerifyRun verify(const QStringList& paths, VerifySettings settings = {}) {
    VerifyRun run;
    VerifyOutput output;
    output.row = [&](const VerifyRow& row) {
        std::string shown;
        for (const std::string& part :
             {std::to_string(row.file), std::to_string(row.line), std::to_string(row.field),
              std::string(row.text), std::string(verdictName(row.number.verdict))}) {
            // The colon goes before every part but the first, so no row starts with one.
            if (!shown.empty()) shown += ':';
            shown += part;
        }
        // Other verdicts keep the five-part form; only duplicates carry a sixth and seventh part.
        if (row.number.verdict == Verdict::Duplicate) {
            shown += ':';
            shown += std::to_string(row.firstFile);
            shown += ':';
            shown += std::to_string(row.firstLine);
        }
        run.rows.push_back(shown);
    };
    output.readError = [&](const ListReadError& error) {
        run.errors.push_back(error.reason.toStdString());
    };
    run.result = verifyLists(paths, settings, output);
    return run;
}

class ListVerifyTest : public testing::Test {
protected:
    // Stops the test at once if the temporary directory could not be made, before any file is
    // written into it.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Writes content under name inside the temporary directory and returns the full path for
    // verify.
    QString file(const char* name, const QByteArray& content) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        testing_support::writeFile(path, content);
        return path;
    }
    QTemporaryDir dir;
};

using Rows = std::vector<std::string>;

TEST_F(ListVerifyTest, TheSameMeidInEveryFormIsOneNumber) {
    const QString path = file("meids.txt",
                              "AF0123450ABCDEC\r\n"
                              "af0123450abcde\r\n"
                              "293608736500703710, 2936087365007037100;29360-87365-0070-3710\r\n"
                              "AF0123450ABCDE1\r\n");
    VerifySettings settings;
    settings.mode = Mode::Meid;
    // everyRow is left off, so the Ok number on the first list line gives no row.
    const VerifyRun run = verify({path}, settings);
    EXPECT_EQ(
        run.rows,
        (Rows{"0:2:1:af0123450abcde:missing-check", "0:3:1:293608736500703710:duplicate:0:1",
              "0:3:2:2936087365007037100:duplicate:0:1",
              "0:3:3:29360-87365-0070-3710:duplicate:0:1", "0:4:1:AF0123450ABCDE1:wrong-check"}));
    EXPECT_EQ(run.result.count(Verdict::Ok), 1u);
    EXPECT_EQ(run.result.count(Verdict::Duplicate), 3u);
    EXPECT_EQ(run.result.numbers(), 6u);
    // clean() is false with wrong and missing checks and duplicates among the verdicts.
    EXPECT_FALSE(run.result.clean());
}

TEST_F(ListVerifyTest, DuplicatesAcrossFilesNameTheFirstFile) {
    const QString first = file("first.txt", "352099001761481\r\n490154203237518\r\n");
    const QString second = file("second.txt", "\r\n35-209900-176148-23\r\n");
    const VerifyRun run = verify({first, second});
    EXPECT_EQ(run.rows, (Rows{"1:2:1:35-209900-176148-23:duplicate:0:1"}));
}

// The table marks first occurrences by lines counted through all files:
// empty files, files without a final line end and blank lines must not shift
// a mark into the wrong file.
TEST_F(ListVerifyTest, FirstOccurrencesAreFoundInTheRightFile) {
    const QString empty = file("empty.txt", "");
    const QString b = file("b.txt", "\n\n352099001761481");
    const QString c = file("c.txt", "490154203237518\r\n\r");
    const QString d = file("d.txt", "490154203237518 352099001761481\r\n");
    // Indexes run 0 to 4, with the empty file at 0 and at 2. b's number follows two blank lines
    // and has no line end, so it is 1:3. c ends in a lone carriage return, which must not move d's
    // marks. Both fields on d's first line are duplicates, of 3:1 and of 1:3.
    const VerifyRun run = verify({empty, b, empty, c, d});
    EXPECT_EQ(run.rows,
              (Rows{"4:1:1:490154203237518:duplicate:3:1", "4:1:2:352099001761481:duplicate:1:3"}));
}

TEST_F(ListVerifyTest, CopiesAreExpectedUpToTheirNumber) {
    const QString path = file("copies.txt",
                              "490154203237518 490154203237518 \r\n"
                              "490154203237518 352099001761481 \r\n"
                              "490154203237518\r\n");
    VerifySettings settings;
    // Each number may appear up to twice before further appearances are reported as duplicates.
    settings.copies = 2;
    const VerifyRun run = verify({path}, settings);
    // 490154203237518 appears twice on the first list line, so its third and fourth appearances
    // are duplicates, both naming the first. The trailing spaces add no field.
    EXPECT_EQ(run.rows,
              (Rows{"0:2:1:490154203237518:duplicate:0:1", "0:3:1:490154203237518:duplicate:0:1"}));
    // Two copies of 490154203237518 plus the single 352099001761481.
    EXPECT_EQ(run.result.count(Verdict::Ok), 3u);
}

TEST_F(ListVerifyTest, AWrongNumberThatRepeatsKeepsItsWrongVerdict) {
    const QString path = file("wrong.txt", "490154203237518\n49015420323751\n490154203237519\n");
    // The second list line is the same body without its check, and the third has 9 where 8 is
    // right. Neither is reported as a duplicate of the first line.
    const VerifyRun run = verify({path});
    EXPECT_EQ(run.rows,
              (Rows{"0:2:1:49015420323751:missing-check", "0:3:1:490154203237519:wrong-check"}));
}

TEST_F(ListVerifyTest, AFileThatCannotBeReadLeavesTheOthersChecked) {
    const QString good = file("good.txt", "490154203237518\n");
    const QString again = file("again.txt", "490154203237518\n");
    // The unreadable path takes index 1, so again.txt is index 2 and still finds its duplicate in
    // good.txt.
    const VerifyRun run = verify({good, dir.filePath(QStringLiteral("missing.txt")), again});
    ASSERT_EQ(run.errors.size(), 1u);
    EXPECT_TRUE(testing_support::isSystemReason(QString::fromStdString(run.errors[0]),
                                                "No such file or directory"))
        << run.errors[0];
    EXPECT_EQ(run.rows, (Rows{"2:1:1:490154203237518:duplicate:0:1"}));
    // The read error is counted in the result as well as passed to the readError callback.
    EXPECT_EQ(run.result.readErrors, 1u);
    EXPECT_FALSE(run.result.clean());
}

// Many batches and many reads: duplicates of numbers seen long before are
// still found, every row comes in input order, the table grows when the
// file's size does not bound it.
TEST_F(ListVerifyTest, LongListsAcrossBatches) {
    QByteArray content;
    // Bodies step by 7919 from 35000000000000 and stay 14 digits for every body up to 99999 (99999
    // * 7919 = 791892081). ComputeCheckDigit supplies the 15th digit.
    const auto imei = [](std::uint64_t body) {
        std::string text = std::to_string(35000000000000u + body * 7919);
        return text + ComputeCheckDigit(text, Mode::Imei);
    };
    constexpr int kNumbers = 100000;
    for (int i = 0; i < kNumbers; ++i) content += imei(i) + "\r\n";
    // Repeats bodies 0, 9973, 19946 and so on up to 99730: eleven numbers, each a duplicate of one
    // written far earlier.
    for (int i = 0; i < kNumbers; i += 9973) content += imei(i) + "\n";
    const QString path = file("long.txt", content);
    // Runs once with rows for duplicates only, and once with a row for every number, so the row
    // order is checked both ways.
    for (const bool everyRow : {false, true}) {
        VerifySettings settings;
        settings.everyRow = everyRow;
        const VerifyRun run = verify({path}, settings);
        EXPECT_EQ(run.result.count(Verdict::Ok), std::uint64_t{kNumbers});
        EXPECT_EQ(run.result.count(Verdict::Duplicate), 11u);
        // With every row on, the 100000 Ok rows plus the 11 duplicates give 100011 rows, and a
        // duplicate comes last.
        ASSERT_EQ(run.rows.size(), everyRow ? kNumbers + 11u : 11u);
        const std::string& last = run.rows.back();
        EXPECT_EQ(last, "0:100011:1:" + imei(99730) + ":duplicate:0:99731");
    }
}

TEST_F(ListVerifyTest, AnEmptyListIsClean) {
    const QString path = file("empty.txt", "\xEF\xBB\xBF\r\n\r\n");
    const VerifyRun run = verify({path});
    EXPECT_TRUE(run.rows.empty());
    EXPECT_EQ(run.result.numbers(), 0u);
    EXPECT_TRUE(run.result.clean());
}

}  // namespace
}  // namespace numbrook

namespace numbrook::detail {
namespace {

// A table that starts small keeps every key, the mark it was inserted with
// and its count through every growth; the largest keys and marks included.
TEST(KeyTableTest, GrowsWithoutLosingAnything) {
    // Nothing is reserved, so the 50000 inserts must grow the table, as the final capacity check
    // confirms.
    KeyTable table(true);
    ASSERT_TRUE(table.reserve(0));
    const std::size_t first = table.capacity();
    constexpr std::uint64_t kKeys = 50000;
    for (std::uint64_t round = 1; round <= 2; ++round) {
        for (std::uint64_t k = 0; k < kKeys; ++k) {
            // Keys step down from kMaxKey by 1000003 and are all distinct. The first round inserts
            // each with mark kMaxWhere - k. The second passes 0 and must still get the stored mark
            // back.
            const KeyTable::Found found = table.findOrInsert(
                KeyTable::kMaxKey - k * 1000003, round == 1 ? KeyTable::kMaxWhere - k : 0);
            ASSERT_TRUE(found.ok);
            ASSERT_EQ(found.inserted, round == 1) << k;
            ASSERT_EQ(found.where, KeyTable::kMaxWhere - k);
            // The count starts at 0 for a new key and is raised through the returned pointer, so
            // the second round finds 1.
            ASSERT_EQ(*found.count, round - 1);
            ++*found.count;
        }
    }
    // Each key went in once; the second round found every key and added none.
    EXPECT_EQ(table.size(), kKeys);
    EXPECT_GT(table.capacity(), first);
}

}  // namespace
}  // namespace numbrook::detail
