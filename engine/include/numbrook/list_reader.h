// Reading lists of numbers as operators receive them: the generator's text
// lists, Tallisk's imei.csv, supplier lists pasted together in a
// spreadsheet. The text is streamed in large blocks and split into tokens,
// one per number, each with its line and its place in the line.
//
// The rules, the same for every reader of lists:
//  - a line ends with CR LF, LF or CR (a CR LF split between two blocks is
//    one line end);
//  - numbers in a line are separated by spaces, tabs, commas or semicolons,
//    any number of them, so a trailing separator adds nothing;
//  - FIELD counts the numbers of the line from 1 (consecutive separators do
//    not make empty fields);
//  - a UTF-8 byte-order mark at the very start is skipped;
//  - blank lines give no token but are counted, so line numbers are the
//    ones an editor shows;
//  - every other byte belongs to a token as it stands: hyphens, letters,
//    NUL bytes and the bytes of any encoding; judging them is the caller's
//    business.
//
// Typical use, the pull interface:
//
//     numbrook::ListReader reader(path);          // "-": standard input
//     if (auto error = reader.open()) { report(*error); return; }
//     numbrook::ListToken token;
//     while (reader.next(token)) use(token.text, token.line, token.field);
//     if (reader.error()) report(*reader.error());
#pragma once

#include <QString>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class QFile;

namespace numbrook {

// A token longer than this keeps only its first bytes in `text`; no number
// is anywhere near as long, and a file without a single separator must not
// be held in memory whole.
inline constexpr std::size_t kMaxListTokenText = 256;

struct ListToken {
    // The token's bytes as they stand (hyphens included). Valid until the
    // next call of next() on the same splitter or reader.
    std::string_view text;
    std::uint64_t line = 0;   // 1-based
    std::uint32_t field = 0;  // 1-based place among the line's tokens
    // For a token longer than kMaxListTokenText: the bytes left out of
    // `text`, and how many of them are hyphens. Both 0 otherwise.
    std::uint64_t cutBytes = 0;
    std::uint64_t cutHyphens = 0;
};

// A file that could not be opened or read.
struct ListReadError {
    QString file;    // as shown to the user ("standard input" for "-")
    QString reason;  // the system's reason
};

namespace list_bytes {

enum Kind : std::uint8_t { kTokenByte, kSeparator, kCr, kLf };

constexpr std::array<Kind, 256> makeKinds() {
    std::array<Kind, 256> kinds{};
    for (Kind& kind : kinds) kind = kTokenByte;
    for (const unsigned char c : {' ', '\t', ',', ';'}) kinds[c] = kSeparator;
    kinds['\r'] = kCr;
    kinds['\n'] = kLf;
    return kinds;
}

inline constexpr std::array<Kind, 256> kKinds = makeKinds();

// The end of the token that starts at `p`: the first separator or line end,
// or `end`. Sixteen bytes at a time where the processor allows it: a number
// is about that long.
inline const char* tokenEnd(const char* p, const char* const end) {
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, semicolon))),
            _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    while (p != end && kKinds[static_cast<unsigned char>(*p)] == kTokenByte) ++p;
    return p;
}

}  // namespace list_bytes

// Splits text handed over in pieces of any size into tokens. A token may
// span any number of pieces; the splitter keeps the part seen so far.
//
//     splitter.feed(piece);                      // piece stays valid until
//     while (splitter.next(token)) use(token);   // next() returns false
//     ...                                        // more pieces
//     splitter.finish();                         // end of the text
//     while (splitter.next(token)) use(token);   // the last token, if any
class ListSplitter {
public:
    // Hands over the next piece. The previous piece must be used up (next()
    // returned false).
    void feed(std::string_view piece);

    // Marks the end of the text: the token the last piece ended in is given
    // by the next call of next().
    void finish();

    // The next complete token of the pieces fed so far; false when the
    // current piece is used up.
    [[nodiscard]] inline bool next(ListToken& token);

    // The line the splitter has reached (1-based): after the last token,
    // the count of lines of the text, a final line without its end included.
    std::uint64_t line() const { return line_; }

private:
    using ByteKind = list_bytes::Kind;
    static constexpr ByteKind kTokenByte = list_bytes::kTokenByte;
    static constexpr ByteKind kCr = list_bytes::kCr;
    static constexpr ByteKind kLf = list_bytes::kLf;
    static ByteKind kindOf(char c) { return list_bytes::kKinds[static_cast<unsigned char>(c)]; }

    bool carryAndStop(const char* start);
    void appendToCarry(std::string_view bytes);
    // Bytes kept as a possible byte-order mark that turned out not to be
    // one begin the line's next token.
    void startTokenWithBomPrefix();
    void giveCarry(ListToken& token, const char* start, const char* end);

    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    std::uint64_t line_ = 1;
    std::uint32_t field_ = 0;
    bool afterCr_ = false;     // the last byte seen was a CR
    bool inToken_ = false;     // carry_ holds the start of an unfinished token
    bool carryGiven_ = false;  // carry_ was given out and is emptied at the next call
    bool finished_ = false;
    bool bomDone_ = false;
    std::string bomPrefix_;  // the first bytes while they may still be a byte-order mark
    std::string carry_;
    std::uint64_t carryLine_ = 0;
    std::uint32_t carryField_ = 0;
    std::uint64_t cutBytes_ = 0;
    std::uint64_t cutHyphens_ = 0;
};

// Reads a file, or standard input for "-", in large blocks and splits it.
class ListReader {
public:
    explicit ListReader(QString path, std::size_t blockSize = std::size_t{1} << 20);
    ListReader(ListReader&&) noexcept;
    ListReader& operator=(ListReader&&) noexcept;
    ~ListReader();

    // The path as given: "-" for standard input.
    const QString& path() const { return path_; }

    [[nodiscard]] std::optional<ListReadError> open();

    // The next token; false at the end of the text or when reading failed
    // (error() then says why; the tokens before were given).
    [[nodiscard]] bool next(ListToken& token) {
        if (splitter_.next(token)) return true;
        return refill(token);
    }

    const std::optional<ListReadError>& error() const { return error_; }

    // The bytes read so far, and the file's size when it has one (not for a
    // pipe or a terminal), for progress and for sizing tables ahead.
    std::uint64_t bytesRead() const { return bytesRead_; }
    std::optional<std::uint64_t> size() const { return size_; }

    // The line reached (see ListSplitter::line()).
    std::uint64_t line() const { return splitter_.line(); }

private:
    bool refill(ListToken& token);
    ListReadError failure() const;

    QString path_;
    std::unique_ptr<QFile> file_;
    std::unique_ptr<char[]> block_;
    std::size_t blockSize_;
    ListSplitter splitter_;
    std::optional<ListReadError> error_;
    std::optional<std::uint64_t> size_;
    std::uint64_t bytesRead_ = 0;
    bool atEnd_ = false;
};

// The hot path stays inline: a token that lies inside the current piece
// costs one scan over its bytes and the separators before it.
inline bool ListSplitter::next(ListToken& token) {
    if (carryGiven_) {
        carry_.clear();
        cutBytes_ = cutHyphens_ = 0;
        carryGiven_ = false;
    }
    const char* p = pos_;
    const char* const end = end_;
    if (inToken_) {
        // The token carried from earlier pieces goes on up to its end.
        const char* const q = list_bytes::tokenEnd(p, end);
        if (q == end && !finished_) {
            appendToCarry(std::string_view(p, static_cast<std::size_t>(q - p)));
            pos_ = q;
            return false;
        }
        giveCarry(token, p, q);
        pos_ = q;
        return true;
    }
    for (;;) {
        while (p != end) {
            const ByteKind kind = kindOf(*p);
            if (kind == kTokenByte) break;
            if (kind == kCr) {
                ++line_;
                field_ = 0;
                afterCr_ = true;
            } else if (kind == kLf) {
                if (!afterCr_) {
                    ++line_;
                    field_ = 0;
                }
                afterCr_ = false;
            } else {
                afterCr_ = false;
            }
            ++p;
        }
        if (p == end) {
            pos_ = p;
            return false;
        }
        afterCr_ = false;
        const char* const start = p;
        p = list_bytes::tokenEnd(p, end);
        if (p == end && !finished_) return carryAndStop(start);
        ++field_;
        const std::size_t size = static_cast<std::size_t>(p - start);
        token.line = line_;
        token.field = field_;
        if (size <= kMaxListTokenText) [[likely]] {
            token.text = std::string_view(start, size);
            token.cutBytes = 0;
            token.cutHyphens = 0;
        } else {
            token.text = std::string_view(start, kMaxListTokenText);
            token.cutBytes = size - kMaxListTokenText;
            std::uint64_t hyphens = 0;
            for (const char* q = start + kMaxListTokenText; q != p; ++q) hyphens += (*q == '-');
            token.cutHyphens = hyphens;
        }
        pos_ = p;
        return true;
    }
}

}  // namespace numbrook
