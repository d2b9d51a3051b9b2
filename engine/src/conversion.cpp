/*
 * Converts MEID and IMEI numbers into another form, one number at a time through NumberConverter
 * or whole lists through ListConversion. NumberConverter drops hyphens, tells the input form by
 * its length, checks characters, range and check character, then writes the chosen form.
 * ListConversion::Impl gathers the reader's tokens into batches of up to 65536 numbers and
 * converts each batch in two halves on two threads, each with its own converter. It then writes
 * the halves in list order and reports the problems in token order. Calls go open, then add or
 * addList any number of times, then finish.
 */
#include "numbrook/conversion.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "output_buffer.h"
#include "output_session.h"

namespace numbrook {
namespace {

// Numbers longer than this are a bad length whatever they hold; only their
// length is counted.
constexpr std::size_t kLongestNumber = 19;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Only a to f are raised, which is all that comparing against an upper-case hexadecimal check
// character needs.
char upper(char c) {
    return (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The 1-based place in `shown` (the number as it stands, hyphens included)
// of the `index`-th character of the number without hyphens.
std::uint32_t shownPosition(std::string_view shown, std::size_t index) {
    // Counts only non-hyphen characters. Example: shown "35-2X", index 3: '3' and '5' make seen 2,
    // the hyphen is skipped, '2' makes seen 3, and 'X' at i=4 matches, giving 5. An index past the
    // end gives the shown length.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '-') continue;
        if (seen++ == index) return static_cast<std::uint32_t>(i + 1);
    }
    return static_cast<std::uint32_t>(shown.size());
}

// The first character of `text` that `accepted` refuses, if any.
template <typename Accepted>
std::optional<std::size_t> firstRefused(std::string_view text, Accepted accepted) {
    // The index is 0-based; every caller adds 1 to report a 1-based position.
    const auto it = std::find_if_not(text.begin(), text.end(), accepted);
    if (it == text.end()) return std::nullopt;
    return static_cast<std::size_t>(it - text.begin());
}

// Returning 0 is the converters' failure signal, since every successful conversion writes at least
// 8 characters. `position` also carries the length for BadLength.
std::size_t fail(ConvertProblem& problem, ConvertFault fault, std::uint32_t position = 0,
                 char expected = '\0', bool hexadecimal = false) {
    problem = {fault, position, expected, hexadecimal};
    return 0;
}

// `out` must hold text.size() + 1 characters when a check character is given.
std::size_t copyWithCheck(std::string_view text, char check, char* out) {
    std::memcpy(out, text.data(), text.size());
    if (check == '\0') return text.size();
    out[text.size()] = check;
    return text.size() + 1;
}

// The numbers of one batch, their texts copied out of the reader's block.
struct BatchEntry {
    // Offset and length into Batch's byte string rather than pointers, because the string may move
    // as it grows.
    std::uint32_t offset;
    std::uint32_t length;
    std::uint64_t line;
    std::uint32_t field;
    // Example: text "35-2090" (7 bytes, 1 hyphen) cut with cutBytes 10 and cutHyphens 2 gives 7 -
    // 1 + 10 - 2 = 14.
    std::uint64_t cutLength;  // a token cut by the reader: its whole length without hyphens
};

class Batch {
public:
    void clear() {
        bytes_.clear();
        entries_.clear();
    }
    std::size_t count() const { return entries_.size(); }
    void add(const ListToken& token) {
        std::uint64_t cutLength = 0;
        if (token.cutBytes != 0) {
            // Only cut tokens pay for the hyphen count; a whole token keeps cutLength 0, which
            // marks it as convertible.
            const auto hyphens = std::count(token.text.begin(), token.text.end(), '-');
            cutLength = token.text.size() - static_cast<std::uint64_t>(hyphens) + token.cutBytes -
                        token.cutHyphens;
        }
        entries_.push_back({static_cast<std::uint32_t>(bytes_.size()),
                            static_cast<std::uint32_t>(token.text.size()), token.line, token.field,
                            cutLength});
        bytes_.append(token.text);
    }
    const BatchEntry& entry(std::size_t i) const { return entries_[i]; }
    std::string_view text(std::size_t i) const {
        return std::string_view(bytes_).substr(entries_[i].offset, entries_[i].length);
    }

private:
    std::string bytes_;
    std::vector<BatchEntry> entries_;
};

// One thread's share of a batch: its converted lines and its problems.
struct BatchHalf {
    // `room` is the worst case for every number of the range, so the loop writes without bounds
    // checks. The buffer is kept across batches and only grows. Problems are stored with their
    // batch index, so the caller can report them in order.
    void convert(const Batch& batch, std::size_t from, std::size_t to, NumberConverter& converter,
                 std::string_view lineEnd) {
        problems.clear();
        converted = 0;
        const std::size_t room = (to - from) * (kMaxConvertedLength + lineEnd.size());
        if (capacity < room) {
            bytes = std::make_unique<char[]>(room);
            capacity = room;
        }
        char* out = bytes.get();
        for (std::size_t i = from; i < to; ++i) {
            ConvertProblem problem;
            const BatchEntry& entry = batch.entry(i);
            if (entry.cutLength != 0) {
                // A cut token is never converted. Its whole length, capped at UINT32_MAX, goes
                // into `position`, the field describe prints as the length.
                problem.position = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(entry.cutLength, UINT32_MAX));
                problems.emplace_back(i, problem);
                continue;
            }
            const std::size_t n = converter.convert(batch.text(i), out, problem);
            if (n == 0) {
                problems.emplace_back(i, problem);
                continue;
            }
            out += n;
            std::memcpy(out, lineEnd.data(), lineEnd.size());
            out += lineEnd.size();
            ++converted;
        }
        // The size counts only converted numbers and their line ends, since failed numbers wrote
        // nothing.
        size = static_cast<std::size_t>(out - bytes.get());
    }
    std::string_view output() const { return {bytes.get(), size}; }

    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;
    std::uint64_t converted = 0;
    std::vector<std::pair<std::size_t, ConvertProblem>> problems;
};

}  // namespace

// Names not listed give nullopt.
std::optional<NumberForm> numberFormNamed(QStringView name) {
    if (name == u"decimal") return NumberForm::Decimal;
    if (name == u"hex") return NumberForm::Hex;
    if (name == u"pesn") return NumberForm::Pesn;
    if (name == u"imei") return NumberForm::Imei;
    return std::nullopt;
}

NumberConverter::NumberConverter(const ConvertOptions& options) : options_(options) {
    // Only the pseudo ESN form needs a hash object, and fromMeid dereferences pseudoEsn_ only for
    // that form.
    if (options_.form == NumberForm::Pesn) pseudoEsn_ = std::make_unique<PseudoEsnMaker>();
}

NumberConverter::~NumberConverter() = default;

std::size_t NumberConverter::convert(std::string_view number, char* out, ConvertProblem& problem) {
    // Up to 19 characters are copied; a longer number is still counted so its length can be
    // reported.
    char plain[kLongestNumber];
    std::string_view text = number;
    // The copy is made only when hyphens are present; otherwise `text` views the caller's bytes
    // directly.
    if (std::memchr(number.data(), '-', number.size()) != nullptr) {
        std::size_t length = 0;
        for (const char c : number) {
            if (c == '-') continue;
            if (length < kLongestNumber) plain[length] = c;
            ++length;
        }
        if (length > kLongestNumber)
            return fail(problem, ConvertFault::BadLength, static_cast<std::uint32_t>(length));
        text = std::string_view(plain, length);
    }
    const std::size_t n = options_.form == NumberForm::Imei ? fromImei(text, out, problem)
                                                            : fromMeid(text, out, problem);
    // The converters give a 1-based position in `text`. When `text` is the copy without hyphens,
    // the position is mapped back into the number as written. Example: "35-20X" reports 5 in the
    // copy and 6 as shown.
    if (n == 0 && problem.fault == ConvertFault::BadCharacter) {
        problem.found = text[problem.position - 1];
        if (text.data() == plain) problem.position = shownPosition(number, problem.position - 1);
    }
    return n;
}

std::size_t NumberConverter::fromMeid(std::string_view text, char* out, ConvertProblem& problem) {
    MeidValue meid = 0;
    // The length alone picks the input form: 14 or 15 characters are hexadecimal with an optional
    // check, 18 or 19 are decimal. Any other length is a bad length.
    switch (text.size()) {
        case kMeidHexLength:
        case kMeidHexLength + 1: {
            const std::string_view body = text.substr(0, kMeidHexLength);
            // Either the body or the last character is then not hexadecimal, so firstRefused
            // always finds one and dereferencing it holds.
            if (!meidFromHex(body, meid) ||
                (text.size() > kMeidHexLength && !isHexDigit(text.back()))) {
                const std::size_t bad = *firstRefused(text, isHexDigit);
                return fail(problem, ConvertFault::BadCharacter,
                            static_cast<std::uint32_t>(bad + 1), '\0', true);
            }
            if (text.size() > kMeidHexLength) {
                const char check = meidCheckCharacter(body);
                // The comparison ignores case, since the computed character is upper case.
                if (upper(text.back()) != check)
                    return fail(problem, ConvertFault::WrongCheck, 0, check, true);
            }
            break;
        }
        // An 18- or 19-character text with hexadecimal letters lands here and is reported as a bad
        // decimal digit.
        case kMeidDecimalLength:
        case kMeidDecimalLength + 1: {
            const std::string_view digits = text.substr(0, kMeidDecimalLength);
            if (const auto bad = firstRefused(text, isDigit))
                return fail(problem, ConvertFault::BadCharacter,
                            static_cast<std::uint32_t>(*bad + 1));
            switch (meidFromDecimal(digits, meid)) {
                case DecimalMeidStatus::Ok:
                case DecimalMeidStatus::NotDecimal:  // digits were checked above
                    break;
                case DecimalMeidStatus::ManufacturerTooLarge:
                    return fail(problem, ConvertFault::ManufacturerOutOfRange);
                case DecimalMeidStatus::SerialTooLarge:
                    return fail(problem, ConvertFault::SerialOutOfRange);
            }
            // The decimal check digit is the Luhn digit over all 18 digits.
            if (text.size() > kMeidDecimalLength) {
                const char check = luhnCheckDigit(digits);
                if (text.back() != check) return fail(problem, ConvertFault::WrongCheck, 0, check);
            }
            break;
        }
        default:
            return fail(problem, ConvertFault::BadLength, static_cast<std::uint32_t>(text.size()));
    }

    // Decimal and Hex append their own check character only when options_.check is set. Pseudo
    // ESNs are always 8 hexadecimal characters with no check.
    switch (options_.form) {
        case NumberForm::Decimal: {
            char digits[kMeidDecimalLength];
            writeMeidDecimal(meid, digits);
            const std::string_view decimal(digits, kMeidDecimalLength);
            const char check = options_.check ? luhnCheckDigit(decimal) : '\0';
            return options_.grouped ? writeGroupedMeidDecimal(decimal, check, out)
                                    : copyWithCheck(decimal, check, out);
        }
        case NumberForm::Hex: {
            char characters[kMeidHexLength];
            writeMeidHex(meid, characters);
            const std::string_view hex(characters, kMeidHexLength);
            const char check = options_.check ? meidCheckCharacter(hex) : '\0';
            return options_.grouped ? writeGroupedMeidHex(hex, check, out)
                                    : copyWithCheck(hex, check, out);
        }
        case NumberForm::Pesn:
            writeEsn((*pseudoEsn_)(meid), out);
            return 8;
        case NumberForm::Imei:
            break;
    }
    return 0;
}

std::size_t NumberConverter::fromImei(std::string_view text, char* out, ConvertProblem& problem) {
    // 14 digits are a body, 15 an IMEI with its check, and 16 an IMEISV. The output is always the
    // 15-digit IMEI: the body plus its computed Luhn digit. An IMEISV's last two digits are
    // dropped.
    if (text.size() < 14 || text.size() > 16)
        return fail(problem, ConvertFault::BadLength, static_cast<std::uint32_t>(text.size()));
    if (const auto bad = firstRefused(text, isDigit))
        return fail(problem, ConvertFault::BadCharacter, static_cast<std::uint32_t>(*bad + 1));
    const std::string_view body = text.substr(0, 14);
    const char check = luhnCheckDigit(body);
    // Only 15-digit input is compared. A 14-digit body just gets its check digit, and the 15th
    // digit of an IMEISV is not a check digit.
    if (text.size() == 15 && text.back() != check)
        return fail(problem, ConvertFault::WrongCheck, 0, check);
    char imei[15];
    copyWithCheck(body, check, imei);
    const std::string_view complete(imei, 15);
    return options_.grouped ? writeGroupedImei(complete, out) : copyWithCheck(complete, '\0', out);
}

QString describe(const ConvertProblem& problem, NumberForm form) {
    switch (problem.fault) {
        case ConvertFault::BadLength:
            // For BadLength, `position` holds the length without hyphens.
            return QStringLiteral("bad length %1, expected %2")
                .arg(problem.position)
                .arg(form == NumberForm::Imei
                         ? QStringLiteral("14, 15 or 16 digits")
                         : QStringLiteral("14 or 15 hexadecimal characters or 18 or 19 digits"));
        case ConvertFault::BadCharacter: {
            const auto c = static_cast<unsigned char>(problem.found);
            // Printable ASCII other than space is shown quoted; anything else is shown as two
            // upper-case hexadecimal digits, a tab as \x09.
            const QString shown =
                c > 0x20 && c < 0x7F
                    ? QStringLiteral("'%1'").arg(QLatin1Char(problem.found))
                    : QStringLiteral("\\x") +
                          QString::number(c, 16).rightJustified(2, QLatin1Char('0')).toUpper();
            return QStringLiteral("bad character %1 at position %2, expected %3")
                .arg(shown)
                .arg(problem.position)
                .arg(problem.hexadecimal ? QStringLiteral("a hexadecimal digit")
                                         : QStringLiteral("a decimal digit"));
        }
        case ConvertFault::WrongCheck:
            return QStringLiteral("wrong %1, expected %2")
                .arg(problem.hexadecimal ? QStringLiteral("check character")
                                         : QStringLiteral("check digit"))
                .arg(QLatin1Char(problem.expected));
        case ConvertFault::ManufacturerOutOfRange:
            return QStringLiteral("manufacturer code out of range, at most %1")
                .arg(kMaxManufacturerCode);
        case ConvertFault::SerialOutOfRange:
            return QStringLiteral("serial number out of range, at most %1").arg(kMaxMeidSerial);
    }
    return {};
}

class ListConversion::Impl {
public:
    // The line end is cut to 2 bytes so that it always fits after the longest converted number in
    // add's buffer.
    Impl(OutputTarget& output, const ConvertOptions& options, ConvertProblemReport report)
        : target_(output),
          session_(output),
          options_(options),
          converter_(options),
          form_(options.form),
          lineEnd_(options.lineEnd.substr(0, kMaxLineEnd)),
          report_(std::move(report)) {}

    std::optional<ConversionResult> open() {
        if (auto failure = session_.open(Operation::Completion)) return failed(*failure);
        // A 1 MiB output buffer.
        out_.emplace(session_.device(), std::size_t{1} << 20, session_.observer());
        writing_ = true;
        return std::nullopt;
    }

    void add(std::string_view number, const QString& source, std::uint64_t line,
             std::uint64_t field) {
        // Room for the converted number and the line end together, so both go to the buffer in one
        // append.
        char converted[kMaxConvertedLength + kMaxLineEnd];
        ConvertProblem problem;
        const std::size_t n = converter_.convert(number, converted, problem);
        if (n == 0) {
            ++result_.unconvertible;
            if (report_) report_({source, line, field}, number, describe(problem, form_));
            // A file that can no longer be committed need not be written.
            if (target_.device() == nullptr && writing_) {
                session_.cancel();
                writing_ = false;
            }
            return;
        }
        ++result_.converted;
        if (!writing_) return;
        std::memcpy(converted + n, lineEnd_.data(), lineEnd_.size());
        out_->append(std::string_view(converted, n + lineEnd_.size()));
    }

    std::optional<ConversionResult> addList(ListReader& reader, const QString& source,
                                            const Progress& progress);

    ConversionResult finish() {
        // A file still being written has had no unconvertible number.
        if (writing_) {
            writing_ = false;
            // The write failure is taken from the session before cancel is called.
            if (!out_->flush() || !session_.commit()) {
                ConversionResult failure = failed(session_.writeFailure(Operation::Completion));
                session_.cancel();
                return failure;
            }
        }
        result_.file = target_.name();
        return result_;
    }

private:
    static constexpr std::size_t kMaxLineEnd = 2;
    static constexpr std::size_t kBatchNumbers = std::size_t{1} << 16;

    void convertBatch(const QString& source);

    ConversionResult failed(const RunResult& run) {
        ConversionResult failure = result_;
        failure.status = run.status;
        failure.file = run.file;
        failure.reason = run.reason;
        return failure;
    }

    OutputTarget& target_;
    detail::OutputSession session_;
    std::optional<detail::OutputBuffer> out_;
    ConvertOptions options_;
    NumberConverter converter_;
    std::unique_ptr<NumberConverter> secondConverter_;
    Batch batch_;
    BatchHalf halves_[2];
    NumberForm form_;
    std::string lineEnd_;
    ConvertProblemReport report_;
    ConversionResult result_;
    bool writing_ = false;
};

std::optional<ConversionResult> ListConversion::Impl::addList(ListReader& reader,
                                                              const QString& source,
                                                              const Progress& progress) {
    ListToken token;
    // An input of unknown size reports progress against 0.
    const std::uint64_t total = reader.size().value_or(0);
    for (;;) {
        batch_.clear();
        while (batch_.count() < kBatchNumbers && reader.next(token)) batch_.add(token);
        if (batch_.count() == 0) break;
        convertBatch(source);
        if (progress) progress(reader.bytesRead(), total);
    }
    if (const auto& error = reader.error()) {
        // A read error cancels any output still being written, so no part of the list is
        // committed.
        if (writing_) session_.cancel();
        writing_ = false;
        ConversionResult failure = result_;
        failure.status = RunStatus::ReadFailed;
        failure.file = error->file;
        failure.reason = error->reason;
        return failure;
    }
    return std::nullopt;
}

void ListConversion::Impl::convertBatch(const QString& source) {
    const std::size_t count = batch_.count();
    // A small batch is not worth a thread.
    const std::size_t split = count < kBatchNumbers / 8 ? count : count / 2;
    // The second converter is made on first need. Each thread needs its own, because a pseudo ESN
    // converter holds one hash object.
    if (!secondConverter_ && split < count)
        secondConverter_ = std::make_unique<NumberConverter>(options_);
    const auto convertSecondHalf = [&] {
        halves_[1].convert(batch_, split, count, *secondConverter_, lineEnd_);
    };
    std::thread second;
    if (split < count) {
        try {
            // std::thread throws std::system_error when no thread can be started.
            second = std::thread(convertSecondHalf);
        } catch (const std::system_error&) {
            // No thread to be had: the same work, one half after the other.
        }
    }
    halves_[0].convert(batch_, 0, split, converter_, lineEnd_);
    if (second.joinable()) {
        second.join();
    } else if (split < count) {
        convertSecondHalf();
    }

    // Halves are handled in order, so the output keeps list order and problems are reported in
    // batch order.
    for (const BatchHalf& half : {std::cref(halves_[0]), std::cref(halves_[1])}) {
        result_.converted += half.converted;
        for (const auto& [index, problem] : half.problems) {
            ++result_.unconvertible;
            const BatchEntry& entry = batch_.entry(index);
            if (report_)
                report_({source, entry.line, entry.field}, batch_.text(index),
                        describe(problem, form_));
            // Same rule as in add: without a target device, the first problem cancels the output.
            if (target_.device() == nullptr && writing_) {
                session_.cancel();
                writing_ = false;
            }
        }
        if (writing_) out_->append(half.output());
        // When the whole batch was in the first half, halves_[1] still holds an earlier batch's
        // results and must not be read.
        if (split == count) break;
    }
}

ListConversion::ListConversion(OutputTarget& output, const ConvertOptions& options,
                               ConvertProblemReport report)
    : impl_(std::make_unique<Impl>(output, options, std::move(report))) {}

ListConversion::~ListConversion() = default;

std::optional<ConversionResult> ListConversion::open() {
    return impl_->open();
}

void ListConversion::add(std::string_view number, const QString& source, std::uint64_t line,
                         std::uint64_t field) {
    impl_->add(number, source, line, field);
}

std::optional<ConversionResult> ListConversion::addList(ListReader& reader, const QString& source,
                                                        const Progress& progress) {
    return impl_->addList(reader, source, progress);
}

ConversionResult ListConversion::finish() {
    return impl_->finish();
}

}  // namespace numbrook
