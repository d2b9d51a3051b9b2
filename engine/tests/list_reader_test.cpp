/*
 * Tests ListSplitter and ListReader. ListSplitter takes bytes through feed and hands out
 * ListTokens through next until next returns false; finish releases the last one. ListReader opens
 * a file, reads it in blocks of a chosen size and hands out the same tokens through next. Each
 * token carries its 1-based line and field and its text; text longer than kMaxListTokenText also
 * reports how many bytes and hyphens were cut. The cases expect space, tab, comma and semicolon as
 * separators, blank lines counted, and a byte-order mark skipped only at the very start.
 */
#include "numbrook/list_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>

#include "numbrook/testing/gtest_files.h"

namespace numbrook {
namespace {

// Tokens written as "LINE:FIELD:TEXT" joined by "|", so that a failing row
// shows everything at once.
std::string show(const ListToken& token) {
    // The cut counts are appended only when bytes were cut, e.g. "1:1:111+4/2".
    std::string shown = std::to_string(token.line) + ":" + std::to_string(token.field) + ":" +
                        std::string(token.text);
    if (token.cutBytes != 0) {
        shown += '+';
        shown += std::to_string(token.cutBytes);
        shown += '/';
        shown += std::to_string(token.cutHyphens);
    }
    return shown;
}

void append(std::string& all, const ListToken& token) {
    if (!all.empty()) all += "|";
    all += show(token);
}

// Drains next after each feed as well as after finish, so tokens are checked at every point where
// the splitter can release them.
std::string splitInPieces(std::string_view input, std::size_t piece) {
    ListSplitter splitter;
    ListToken token;
    std::string all;
    for (std::size_t at = 0; at < input.size(); at += piece) {
        splitter.feed(input.substr(at, piece));
        while (splitter.next(token)) append(all, token);
    }
    splitter.finish();
    while (splitter.next(token)) append(all, token);
    return all;
}

struct SplitCase {
    const char* name;
    std::string input;
    std::string expected;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class ListSplitterTest : public testing::TestWithParam<SplitCase> {};

// Every row is also fed in small pieces, so that tokens, CR LF pairs and the
// byte-order mark fall across piece boundaries.
TEST_P(ListSplitterTest, GivesEveryTokenWhateverThePieces) {
    const SplitCase& c = GetParam();
    for (std::size_t piece : {c.input.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{3},
                              std::size_t{5}, std::size_t{16}}) {
        EXPECT_EQ(splitInPieces(c.input, piece), c.expected) << "pieces of " << piece;
    }
}

// Four bytes past the limit, two of them hyphens, so the expected token shows "+4/2".
const std::string kLong = std::string(kMaxListTokenText, '1') + "-2-3";

// Line numbers count blank and blank-looking lines, as in BlankLinesCounted. LF followed by CR
// counts as two line ends. An incomplete mark stays in the token text as read.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListSplitterTest,
    testing::Values(
        SplitCase{"Empty", "", ""},
        SplitCase{"OneNumberNoLineEnd", "490154203237518", "1:1:490154203237518"},
        SplitCase{"CrLf", "111\r\n222\r\n", "1:1:111|2:1:222"},
        SplitCase{"LfOnly", "111\n222\n", "1:1:111|2:1:222"},
        SplitCase{"CrOnly", "111\r222\r", "1:1:111|2:1:222"},
        SplitCase{"MixedEndings", "1\r\n2\n3\r4\n\r5", "1:1:1|2:1:2|3:1:3|4:1:4|6:1:5"},
        SplitCase{"LfCrIsTwoLineEnds", "1\n\r2", "1:1:1|3:1:2"},
        SplitCase{"BlankLinesCounted", "\r\n\r\n111\r\n\r\n \t \r\n222", "3:1:111|6:1:222"},
        SplitCase{"GeneratorColumns", "111 222 \r\n333 \r\n", "1:1:111|1:2:222|2:1:333"},
        SplitCase{"TalliskCsv", "111,222,\r\n333,\r\n", "1:1:111|1:2:222|2:1:333"},
        SplitCase{"EverySeparator", "a b\tc,d;e", "1:1:a|1:2:b|1:3:c|1:4:d|1:5:e"},
        SplitCase{"RunsOfSeparators", " ,; a ,\t; b ;", "1:1:a|1:2:b"},
        SplitCase{"HyphensStay", "35-686800-004141-2 -", "1:1:35-686800-004141-2|1:2:-"},
        SplitCase{"OtherBytesStay", std::string("a\0b\xA3\xB1\f|", 7),
                  std::string("1:1:a\0b\xA3\xB1\f|", 11)},
        SplitCase{"ByteOrderMark",
                  "\xEF\xBB\xBF"
                  "111\r\n",
                  "1:1:111"},
        SplitCase{"ByteOrderMarkThenBlank", "\xEF\xBB\xBF\r\n111", "2:1:111"},
        SplitCase{"OnlyByteOrderMark", "\xEF\xBB\xBF", ""},
        SplitCase{"ByteOrderMarkOnlyAtStart", "1 \xEF\xBB\xBF", "1:1:1|1:2:\xEF\xBB\xBF"},
        SplitCase{"BrokenByteOrderMark",
                  "\xEF\xBB"
                  "1 2",
                  "1:1:\xEF\xBB"
                  "1|1:2:2"},
        SplitCase{"BrokenByteOrderMarkAtEnd", "\xEF\xBB", "1:1:\xEF\xBB"},
        SplitCase{"BrokenByteOrderMarkThenSeparator", "\xEF,1", "1:1:\xEF|1:2:1"},
        SplitCase{"LongTokenIsCut", kLong + " 9",
                  "1:1:" + std::string(kMaxListTokenText, '1') + "+4/2|1:2:9"}));

class ListReaderTest : public testing::Test {
protected:
    // Asserting here stops every test before it builds paths inside a directory that could not be
    // created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

// Blocks of a few bytes put the block boundaries inside tokens and between
// CR and LF, as a 1 MiB block does somewhere in every large file.
TEST_F(ListReaderTest, ReadsAFileInSmallBlocks) {
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    // The file is 60 bytes: 3 for the mark, 34 for the first line and 23 for the blank line and
    // the last line.
    testing_support::writeFile(path,
                               "\xEF\xBB\xBF"
                               "490154203237518 352099001761481 \r\n"
                               "\r\n35-209900-176148-1,\r\n");
    // Blocks of 1, 2 and 7 bytes put boundaries inside the mark, inside tokens and between CR and
    // LF; 1 << 20 reads the whole file at once.
    for (std::size_t block :
         {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{1} << 20}) {
        ListReader reader(path, block);
        // open returns an empty optional on success, so ASSERT_FALSE means the file opened.
        ASSERT_FALSE(reader.open());
        EXPECT_EQ(reader.size(), 60u);
        ListToken token;
        std::string all;
        while (reader.next(token)) append(all, token);
        EXPECT_FALSE(reader.error());
        EXPECT_EQ(all, "1:1:490154203237518|1:2:352099001761481|3:1:35-209900-176148-1")
            << "blocks of " << block;
        EXPECT_EQ(reader.bytesRead(), 60u);
        // The file has three line ends, and line() reports 4 once all of them have been read.
        EXPECT_EQ(reader.line(), 4u);
    }
}

TEST_F(ListReaderTest, AMissingFileIsAnErrorNamingIt) {
    const QString path = dir.filePath(QStringLiteral("missing.txt"));
    ListReader reader(path);
    const std::optional<ListReadError> error = reader.open();
    ASSERT_TRUE(error);
    // The error names the file with native separators, as QDir::toNativeSeparators gives them.
    EXPECT_EQ(error->file, QDir::toNativeSeparators(path));
    // The reason is matched through isSystemReason rather than compared exactly; the message is
    // streamed on failure.
    EXPECT_TRUE(testing_support::isSystemReason(error->reason, "No such file or directory"))
        << error->reason.toStdString();
    ListToken token;
    // After a failed open, next hands out nothing.
    EXPECT_FALSE(reader.next(token));
}

TEST_F(ListReaderTest, AFolderIsAnErrorNamingIt) {
    // A directory given as the list path must fail at open.
    ListReader reader(dir.path());
    const std::optional<ListReadError> error = reader.open();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->file, QDir::toNativeSeparators(dir.path()));
    EXPECT_TRUE(testing_support::isSystemReason(error->reason, "Is a directory"))
        << error->reason.toStdString();
}

}  // namespace
}  // namespace numbrook
