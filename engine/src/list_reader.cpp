/*
 * Splits list text that arrives in blocks of any size into tokens, and reads a file or standard
 * input into that splitter. ListSplitter::feed drops a UTF-8 byte-order mark at the start even
 * when its bytes span pieces; a token cut off by a piece's end is kept in a carry buffer, capped
 * in length, until a later piece or finish completes it. ListReader::open must come before refill,
 * which reads blocks, feeds them to the splitter and asks it for the next token until one comes or
 * the input ends.
 */
#include "numbrook/list_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace numbrook {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void ListSplitter::feed(std::string_view piece) {
    const char* p = piece.data();
    const char* const end = p + piece.size();
    if (!bomDone_) {
        std::size_t taken = 0;
        // Matching resumes where earlier pieces stopped: a piece ending in EF BB keeps two bytes,
        // and a next piece starting with BF completes the mark.
        while (p != end && bomPrefix_.size() < kByteOrderMark.size() &&
               *p == kByteOrderMark[bomPrefix_.size()]) {
            bomPrefix_.push_back(*p);
            ++p;
            ++taken;
        }
        if (bomPrefix_.size() == kByteOrderMark.size()) {
            bomDone_ = true;
            bomPrefix_.clear();
        } else if (p != end) {
            // Not a byte-order mark after all: the bytes of this piece are
            // read again as text, those kept from earlier pieces begin a token.
            bomDone_ = true;
            p -= taken;
            // Only the bytes from earlier pieces stay in the prefix: after EF in one piece and BB
            // 41 in the next, taken is 1, the prefix shrinks to EF and p goes back to BB.
            bomPrefix_.resize(bomPrefix_.size() - taken);
            startTokenWithBomPrefix();
        }
    }
    pos_ = p;
    end_ = end;
}

void ListSplitter::finish() {
    finished_ = true;
    // Input that ended inside a partial mark gives those bytes as a token; an empty prefix gives
    // nothing.
    if (!bomDone_) {
        bomDone_ = true;
        startTokenWithBomPrefix();
    }
}

// Consumes the rest of the piece into the carry and returns false, so the caller stops until more
// bytes come.
bool ListSplitter::carryAndStop(const char* start) {
    ++field_;
    carryLine_ = line_;
    carryField_ = field_;
    appendToCarry(std::string_view(start, static_cast<std::size_t>(end_ - start)));
    inToken_ = true;
    pos_ = end_;
    return false;
}

void ListSplitter::startTokenWithBomPrefix() {
    if (bomPrefix_.empty()) return;
    ++field_;
    carryLine_ = line_;
    carryField_ = field_;
    appendToCarry(bomPrefix_);
    inToken_ = true;
    bomPrefix_.clear();
}

void ListSplitter::appendToCarry(std::string_view bytes) {
    // The min keeps room at zero rather than wrapping once the carry is at the limit; bytes past
    // it are only counted, with their hyphens counted apart.
    const std::size_t room = kMaxListTokenText - std::min(carry_.size(), kMaxListTokenText);
    const std::size_t kept = std::min(room, bytes.size());
    carry_.append(bytes.data(), kept);
    cutBytes_ += bytes.size() - kept;
    cutHyphens_ += static_cast<std::uint64_t>(std::count(bytes.begin() + kept, bytes.end(), '-'));
}

void ListSplitter::giveCarry(ListToken& token, const char* start, const char* end) {
    appendToCarry(std::string_view(start, static_cast<std::size_t>(end - start)));
    token.text = carry_;
    token.line = carryLine_;
    token.field = carryField_;
    token.cutBytes = cutBytes_;
    token.cutHyphens = cutHyphens_;
    inToken_ = false;
    carryGiven_ = true;
}

ListReader::ListReader(QString path, std::size_t blockSize)
    : path_(std::move(path)), blockSize_(std::max<std::size_t>(blockSize, 1)) {}

ListReader::ListReader(ListReader&&) noexcept = default;
ListReader& ListReader::operator=(ListReader&&) noexcept = default;
ListReader::~ListReader() = default;

ListReadError ListReader::failure() const {
    return {path_ == QStringLiteral("-") ? QStringLiteral("standard input")
                                         : QDir::toNativeSeparators(path_),
            file_ ? file_->errorString() : QString()};
}

std::optional<ListReadError> ListReader::open() {
    bool opened = false;
    if (path_ == QStringLiteral("-")) {
        file_ = std::make_unique<QFile>();
        opened = file_->open(fileno(stdin), QIODevice::ReadOnly | QIODevice::Unbuffered);
    } else {
        file_ = std::make_unique<QFile>(path_);
        if (QFileInfo(path_).isDir()) {
            // Opening a folder succeeds on some systems; reading it never does.
            return ListReadError{QDir::toNativeSeparators(path_), qt_error_string(EISDIR)};
        }
        opened = file_->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    if (!opened) {
        error_ = failure();
        file_.reset();
        return error_;
    }
    // A pipe or device has no size, so size_ keeps its default there.
    if (!file_->isSequential())
        size_ = static_cast<std::uint64_t>(std::max<qint64>(file_->size(), 0));
    block_ = std::make_unique<char[]>(blockSize_);
    return std::nullopt;
}

bool ListReader::refill(ListToken& token) {
    if (!file_ || !file_->isOpen()) return false;
    for (;;) {
        if (atEnd_) return false;
        const qint64 got = file_->read(block_.get(), static_cast<qint64>(blockSize_));
        if (got < 0) {
            // The token the text broke off in is incomplete: it is not given.
            error_ = failure();
            atEnd_ = true;
            return false;
        }
        // At the end, finish hands over any carried or partial-mark bytes, which may make one last
        // token.
        if (got == 0) {
            atEnd_ = true;
            splitter_.finish();
            return splitter_.next(token);
        }
        bytesRead_ += static_cast<std::uint64_t>(got);
        splitter_.feed(std::string_view(block_.get(), static_cast<std::size_t>(got)));
        // A block may complete no token, so reading goes on until one comes or the input ends.
        if (splitter_.next(token)) return true;
    }
}

}  // namespace numbrook
