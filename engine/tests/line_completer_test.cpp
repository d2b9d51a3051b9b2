/*
 * Tests detail::LineCompleter. It takes input through repeated feed calls, writes to a ByteSink,
 * and must be closed with finish. It appends a check character to lines it treats as numbers, in
 * Imei or Meid mode. Results are compared across piece sizes, against literal expected files,
 * against fuzz_model::completeWhole and against ComputeCheckDigit. Each kind of line end is kept
 * as it came, a final line without one gets CR LF, and empty input gives a single CR LF.
 */
#include "line_completer.h"

#include <gtest/gtest.h>

#include <random>

#include "line_completion_model.h"
#include "numbrook/check_digit.h"

namespace numbrook {
namespace {

// Calls feed once per piece and finish once after all of them; the last piece may be shorter. The
// piece size must not be 0, or at never advances.
std::string completeInPieces(const std::string& input, Mode mode, std::size_t piece) {
    detail::LineCompleter completer(mode);
    detail::ByteSink out;
    for (std::size_t at = 0; at < input.size(); at += piece) {
        completer.feed(std::string_view(input).substr(at, piece), out);
    }
    completer.finish(out);
    return std::string(out.view());
}

// Name becomes the test name, so it must be unique and a valid identifier.
struct CompletionCase {
    const char* name;
    Mode mode;
    std::string input;
    std::string expected;
};

class LineCompleterTest : public testing::TestWithParam<CompletionCase> {};

// Every case is also fed in small pieces, so that CR LF pairs, lead bytes
// and full-width spaces fall across piece boundaries.
TEST_P(LineCompleterTest, CompletesEveryLineWhateverThePieces) {
    const CompletionCase& c = GetParam();
    // input.size() + 1 feeds everything in one call; the small sizes split CR LF pairs and
    // multi-byte sequences at different offsets.
    for (std::size_t piece : {c.input.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{3},
                              std::size_t{5}, std::size_t{13}}) {
        EXPECT_EQ(completeInPieces(c.input, c.mode, piece), c.expected) << "pieces of " << piece;
    }
}

// Among these cases: spaces, including the pair in FullWidthSpaces, are removed from number lines.
// A fifteen-digit line gets a sixteenth. Meid keeps the case of the input but appends an
// upper-case character. A line that is not a number passes through unchanged. A NUL inside an Imei
// line counts as a zero digit.
INSTANTIATE_TEST_SUITE_P(
    Files, LineCompleterTest,
    testing::Values(
        CompletionCase{"WorkedExample", Mode::Imei,
                       "49015420323751\r\n3520 9900 1761 48\r\n\r\n123\r\n",
                       "490154203237518\r\n352099001761481\r\n\r\n123\r\n"},
        CompletionCase{"NoFinalLineEnd", Mode::Imei, "49015420323751\r\n123",
                       "490154203237518\r\n123\r\n"},
        CompletionCase{"EmptyFile", Mode::Imei, "", "\r\n"},
        CompletionCase{"OnlyLineEnd", Mode::Imei, "\r\n", "\r\n"},
        CompletionCase{"TwoLineEnds", Mode::Imei, "A\r\n\r\n", "A\r\n\r\n"},
        CompletionCase{"SpacesOnly", Mode::Imei, "   ", "\r\n"},
        CompletionCase{"FullWidthSpaces", Mode::Imei,
                       "4901\xA1\xA1"
                       "5420\xA1\xA1"
                       "323751\r\n",
                       "490154203237518\r\n"},
        CompletionCase{"UnixFile", Mode::Imei, "49015420323751\n35209900176148\n",
                       "490154203237518\n352099001761481\n"},
        CompletionCase{"OldMacFile", Mode::Imei, "49015420323751\r35209900176148\r",
                       "490154203237518\r352099001761481\r"},
        CompletionCase{"MixedLineEnds", Mode::Imei,
                       "49015420323751\n3520 9900 1761 48\r\n\r123\r\r\n\n",
                       "490154203237518\n352099001761481\r\n\r123\r\r\n\n"},
        CompletionCase{"UnixFileWithoutFinalLineEnd", Mode::Imei, "49015420323751\n35209900176148",
                       "490154203237518\n352099001761481\r\n"},
        CompletionCase{"LfCrIsTwoLineEnds", Mode::Imei, "12\n\r34", "12\n\r34\r\n"},
        CompletionCase{"LoneCrEndsALine", Mode::Imei, "12\r34\r\n", "12\r34\r\n"},
        CompletionCase{"CrAtTheVeryEnd", Mode::Imei, "12\r", "12\r"},
        CompletionCase{"OnlyACr", Mode::Imei, "\r", "\r"},
        CompletionCase{"OnlyAnLf", Mode::Imei, "\n", "\n"},
        CompletionCase{"CrCrLf", Mode::Imei, "12\r\r\n", "12\r\r\n"},
        CompletionCase{"SpacesAndLeadBytesBeforeLf", Mode::Imei,
                       "4901 5420 3237 51\xA3\n\xA1\xA1\n", "490154203237518\n\n"},
        CompletionCase{"UnixMeidFile", Mode::Meid, "AF0123450ABCDE\naf0123450abcde\n",
                       "AF0123450ABCDEC\naf0123450abcdeC\n"},
        CompletionCase{"LongUnixLine", Mode::Imei, "4901542032375149015420323751\n",
                       "4901542032375149015420323751" +
                           ComputeCheckDigit("4901542032375149015420323751", Mode::Imei) + "\n"},
        CompletionCase{"LoneLeadByteAtLineEndDropped", Mode::Imei, "12\xA3\r\n34\xA3",
                       "12\r\n34\r\n"},
        CompletionCase{"DoubleByteCharacterKept", Mode::Imei,
                       "\xD6\xD0"
                       "1 2\r\n",
                       "\xD6\xD0"
                       "12\r\n"},
        CompletionCase{"LeadByteTakesTheSpaceAfterIt", Mode::Imei, "\xB0 1\r\n", "\xB0 1\r\n"},
        // A line end is found before characters are: the lead byte ends its line alone.
        CompletionCase{"LeadByteBeforeLoneCr", Mode::Imei, "\xB0\r1\r\n", "\r1\r\n"},
        CompletionCase{"LeadByteBeforeLf", Mode::Imei, "\xB0\n1\n", "\n1\n"},
        CompletionCase{"FifteenDigitsGetASixteenth", Mode::Imei, "490154203237518\r\n",
                       "4901542032375180\r\n"},
        CompletionCase{"MeidLowerCaseKeptAsRead", Mode::Meid, "af0123450abcde\r\n",
                       "af0123450abcdeC\r\n"},
        CompletionCase{"MeidNonHexGetsNothing", Mode::Meid, "AF0123450ABCDG\r\n",
                       "AF0123450ABCDG\r\n"},
        CompletionCase{"MeidNulByte", Mode::Meid, std::string("AF0123450ABCD\0E\r\n", 17),
                       std::string("AF0123450ABCD\0E\r\n", 17)},
        CompletionCase{"ImeiNulByteCountsZero", Mode::Imei, std::string("4901542032375\0\r\n", 16),
                       std::string("4901542032375\0"
                                   "0\r\n",
                                   17)}),
    [](const testing::TestParamInfo<CompletionCase>& info) {
        // Names each instance after its case.
        return std::string(info.param.name);
    });

// Whole lines of fourteen digits are summed a word at a time; fed one byte at
// a time the same lines go through the general path. Every digit at every
// position, and the bytes next to the digits, must come out the same way.
TEST(LineCompleter, DigitLinesAgreeWithTheBytePath) {
    std::string input;
    std::string expected;
    // A fixed seed makes every run produce the same lines, so a failure can be reproduced.
    std::mt19937 random(1);
    const auto digitLine = [&] {
        std::string line(14, '0');
        for (char& c : line) c = static_cast<char>('0' + random() % 10);
        return line;
    };
    for (std::size_t position = 0; position < 14; ++position) {
        // The explicit length 19 keeps the embedded NUL and the bytes after it; without the length
        // the string would stop at the NUL. Only lines where a digit was placed get an expected
        // output line.
        for (const char c : std::string("0123456789/:\x00 A\xA1\xB0\x7F\xB9", 19)) {
            std::string line = digitLine();
            line[position] = c;
            input += line + "\r\n";
            if (c >= '0' && c <= '9')
                expected += line + ComputeCheckDigit(line, Mode::Imei) + "\r\n";
        }
    }
    const std::string whole = completeInPieces(input, Mode::Imei, input.size() + 1);
    // The whole-input and byte-at-a-time paths must agree on every line, including lines that are
    // not all digits.
    EXPECT_EQ(whole, completeInPieces(input, Mode::Imei, 1));
    // The lines of digits only, in order, carry the public check digit.
    std::string digitLinesOut;
    for (std::size_t at = 0; at < whole.size();) {
        // Every input line ends in CR LF, so each output line does too; the +2 steps past it to
        // the start of the next line.
        const std::size_t end = whole.find("\r\n", at) + 2;
        const std::string line = whole.substr(at, end - at);
        // Keeps only lines of 15 digits followed by CR LF, that is, the all-digit inputs with
        // their check digit; lines whose replaced byte changed the length or left a non-digit are
        // dropped.
        if (line.size() == 17 && line.find_first_not_of("0123456789") == 15) digitLinesOut += line;
        at = end;
    }
    EXPECT_EQ(digitLinesOut, expected);
}

// Files of line ends, digits, spaces and lead bytes in every order, fed in
// pieces of every small size, against the plain model of the rule.
TEST(LineCompleter, AgreesWithThePlainModel) {
    // Digits, all three line-end shapes, a space and the two byte sequences from the cases above,
    // mixed at random.
    const std::string_view alphabet[] = {"4",  "9",  "0", "7",        "\r\n",
                                         "\r", "\n", " ", "\xA1\xA1", "\xB0"};
    // A fixed seed keeps the 2000 rounds the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string input;
        const std::size_t length = random() % 60;
        for (std::size_t i = 0; i < length; ++i) input += alphabet[random() % std::size(alphabet)];
        // Long runs of digits, so that lines reach fourteen bytes.
        if (round % 2) input.insert(random() % (input.size() + 1), std::string(14, '3'));
        // Rounds whose number is a multiple of 3 use Meid; the rest use Imei.
        const Mode mode = round % 3 ? Mode::Imei : Mode::Meid;
        std::size_t lines = 0;
        // The model also reports how many lines it counted; each piece size must reproduce both
        // the text and that count.
        const std::string expected = fuzz_model::completeWhole(input, mode, &lines);
        for (std::size_t piece : {input.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{7},
                                  std::size_t{16}, std::size_t{17}}) {
            detail::LineCompleter completer(mode);
            detail::ByteSink out;
            for (std::size_t at = 0; at < input.size(); at += piece)
                completer.feed(std::string_view(input).substr(at, piece), out);
            completer.finish(out);
            // ASSERT stops at the first mismatch and prints the piece size and the input that
            // caused it.
            ASSERT_EQ(std::string(out.view()), expected)
                << "pieces of " << piece << ", input " << testing::PrintToString(input);
            ASSERT_EQ(completer.lines(), lines);
        }
    }
}

// The engine reads its input in blocks of a mebibyte: line ends that fall on
// a block boundary, as the completion of a real file meets them.
TEST(LineCompleter, LineEndsAtBlockBoundaries) {
    // One mebibyte, the engine's block size.
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    struct BoundaryCase {
        const char* name;
        std::string atBoundary;  // placed so that the boundary falls after its first byte
    };
    const BoundaryCase cases[] = {
        {"CrLfSplit", "\r\n"},
        {"LoneCrAtTheEnd", "\rX"},
        {"LfAfterTheBoundary", "1\n"},
        {"CrCrLfSplit", "\r\r\n"},
    };
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string input;
        while (input.size() + 16 < kBlock - 1) input += "49015420323751\n";
        // Pads with between 2 and 16 '5's to exactly kBlock - 1 bytes, so the first byte of
        // atBoundary is the last byte of the first block.
        input += std::string(kBlock - 1 - input.size(), '5');
        input += c.atBoundary + "35209900176148\r\n";
        detail::LineCompleter completer(Mode::Imei);
        detail::ByteSink out;
        // Two feeds split exactly at kBlock, as two block reads would.
        completer.feed(std::string_view(input).substr(0, kBlock), out);
        completer.feed(std::string_view(input).substr(kBlock), out);
        completer.finish(out);
        // EXPECT_TRUE on == avoids printing two mebibyte-long strings when they differ.
        EXPECT_TRUE(std::string(out.view()) == fuzz_model::completeWhole(input, Mode::Imei));
    }
}

TEST(LineCompleter, CountsLines) {
    detail::LineCompleter completer(Mode::Imei);
    detail::ByteSink out;
    // The third line has no line end, yet it is still counted once finish has run.
    completer.feed("1\r\n2\r\n3", out);
    completer.finish(out);
    EXPECT_EQ(completer.lines(), 3u);
}

}  // namespace
}  // namespace numbrook
