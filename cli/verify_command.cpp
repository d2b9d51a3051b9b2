/*
 * Implements the verify command. runVerify parses the options, fills VerifySettings and hands the
 * files to verifyLists, which reports each number as a VerifyRow through a callback. VerifyPrinter
 * turns each row into a text line or a CSV row, and in text mode it closes with a summary of
 * counts per verdict. All of its output goes through Out, which collects bytes in memory and
 * writes them to standard output in 65536-byte pieces. The printer must exist before verifyLists
 * runs so that the CSV header comes first, and its finish must come last so that the buffered tail
 * is written and any write failure is noticed.
 */
#include "verify_command.h"

#include <QCommandLineParser>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver_io.h"
#include "numbrook/list_verify.h"

namespace numbrook::cli {
namespace {

// Printed unchanged to standard output by --help, after which runVerify returns kExitOk without
// reading any file.
const char kVerifyUsage[] =
    "Usage: numbrook-cli verify [--meid] [--copies N] [--csv] [--progress] FILE...\n"
    "\n"
    "Checks every number of the lists (\"-\" reads standard input): its check\n"
    "character, its length and characters, and whether it occurred before in any\n"
    "of the lists, in any of its forms. Numbers are separated by spaces, tabs,\n"
    "commas or semicolons; hyphens inside a number are ignored.\n"
    "\n"
    "  --meid           MEID mode: 14 or 15 hexadecimal characters, or the decimal\n"
    "                   form of 18 or 19 digits (default: IMEI, 14 to 16 digits)\n"
    "  --copies N       the first N occurrences of a number are expected; only later\n"
    "                   ones are duplicates (default: 1)\n"
    "  --csv            one CSV row per number, valid ones included:\n"
    "                   file,line,field,number,verdict,detail\n"
    "  --progress       report progress on standard error\n"
    "\n"
    "Prints one line per problem, FILE:LINE:FIELD: NUMBER: message, then a summary.\n"
    "Exit status: 0 when every number is valid, 1 when any is not or a file cannot\n"
    "be read, 2 for a usage error.\n";

// Output gathered in large pieces: a list of ten million numbers may give as
// many lines.
class Out {
public:
    // Reserving 4096 bytes beyond the flush threshold lets most appends that cross the threshold
    // fit without the string growing first.
    explicit Out(std::FILE* stream) : stream_(stream) { buffer_.reserve(kFlushAt + 4096); }

    // Only this overload checks the threshold, so a flush always happens between whole pieces of
    // text, never in the middle of one.
    void add(std::string_view bytes) {
        buffer_.append(bytes);
        if (buffer_.size() >= kFlushAt) flush();
    }
    // Single characters never flush; the buffer may pass kFlushAt by a few bytes until the next
    // string add or an explicit flush.
    void add(char c) { buffer_.push_back(c); }
    // Digits are written backwards from the end of a 24-byte array, which is more than the 20
    // digits of the largest uint64. For example, 305 stores '5', then '0', then '3'. The do-while
    // makes 0 print as "0".
    void addNumber(std::uint64_t value) {
        char digits[24];
        char* end = digits + sizeof digits;
        char* p = end;
        do {
            *--p = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        buffer_.append(p, static_cast<std::size_t>(end - p));
    }

    // False when a write failed; errno then holds the reason.
    bool flush() {
        // ok_ is sticky. After one failed write, later flushes drop the buffered bytes without
        // writing and keep returning false, so a single failure decides the command's result.
        if (!buffer_.empty() && ok_) {
            ok_ = std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) == buffer_.size();
        }
        // The buffer is emptied even when nothing was written, so memory stays bounded after a
        // failure.
        buffer_.clear();
        return ok_;
    }
    // Flushing the C stream as well surfaces errors that the stdio buffer would otherwise hold
    // back until exit; errno then comes from whichever call failed.
    bool finish() { return flush() && std::fflush(stream_) == 0 && ok_; }

private:
    static constexpr std::size_t kFlushAt = std::size_t{1} << 16;
    std::FILE* stream_;
    std::string buffer_;
    bool ok_ = true;
};

// RFC 4180: a field holding a comma, a quote or a line end is quoted, its
// quotes doubled.
void addCsvField(Out& out, std::string_view field) {
    // Most numbers contain none of these characters and are copied as they are. Otherwise the
    // field is quoted: 12,3 becomes "12,3" and a"b becomes "a""b".
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.add(field);
        return;
    }
    out.add('"');
    for (const char c : field) {
        if (c == '"') out.add('"');
        out.add(c);
    }
    out.add('"');
}

class VerifyPrinter {
public:
    // names_ is built in the order of paths, so row.file and row.firstFile are used directly as
    // indices into it. encodeName gives the name in the local 8-bit file name encoding. The CSV
    // header uses CRLF like every row.
    VerifyPrinter(const QStringList& paths, Mode mode, bool csv)
        : mode_(mode), csv_(csv), severalFiles_(paths.size() > 1), out_(stdout) {
        for (const QString& path : paths) names_.push_back(QFile::encodeName(path).toStdString());
        if (csv_) out_.add("file,line,field,number,verdict,detail\r\n");
    }

    void row(const VerifyRow& row) {
        if (csv_) {
            csvRow(row);
        } else {
            textRow(row);
        }
    }

    // Only text mode gets a summary. Each listed verdict is printed even when its count is 0, and
    // a count of 1 selects the singular, as in "1 number: ". Imeisv is listed only in IMEI mode;
    // Decimal, OutOfRange and ImeiRange are listed only in MEID mode.
    void summary(const VerifyResult& result) {
        if (csv_) return;
        out_.addNumber(result.numbers());
        out_.add(result.numbers() == 1 ? " number: " : " numbers: ");
        const std::vector<Verdict> shown =
            mode_ == Mode::Imei
                ? std::vector<Verdict>{Verdict::Ok,         Verdict::Imeisv,
                                       Verdict::WrongCheck, Verdict::MissingCheck,
                                       Verdict::BadLength,  Verdict::BadCharacter,
                                       Verdict::Duplicate}
                : std::vector<Verdict>{
                      Verdict::Ok,           Verdict::Decimal,   Verdict::WrongCheck,
                      Verdict::MissingCheck, Verdict::BadLength, Verdict::BadCharacter,
                      Verdict::OutOfRange,   Verdict::ImeiRange, Verdict::Duplicate};
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (i != 0) out_.add(", ");
            out_.addNumber(result.count(shown[i]));
            out_.add(' ');
            out_.add(verdictName(shown[i]));
        }
        // The read-error tail appears only when at least one file failed. Those failures were
        // already reported one by one on standard error.
        if (result.readErrors != 0) {
            out_.add("; ");
            out_.addNumber(result.readErrors);
            out_.add(result.readErrors == 1 ? " file not read" : " files not read");
        }
        out_.add('\n');
    }

    bool finish() { return out_.finish(); }

private:
    std::string_view checkName() const {
        return mode_ == Mode::Imei ? "check digit" : "check character";
    }

    void addFirstOccurrence(const VerifyRow& row) {
        if (severalFiles_) {
            out_.add(names_[row.firstFile]);
            out_.add(':');
        }
        out_.addNumber(row.firstLine);
    }

    // Control bytes of a number are shown escaped: a list is no reason to
    // let its bytes drive the terminal.
    void addNumberText(std::string_view text) {
        // Only bytes below 0x20 and 0x7F count as control bytes. Bytes above 0x7F pass through, so
        // multibyte characters stay intact.
        const auto isControl = [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == '\x7F';
        };
        if (std::none_of(text.begin(), text.end(), isControl)) {
            out_.add(text);
            return;
        }
        for (const char c : text) {
            if (isControl(c)) {
                addEscaped(c);
            } else {
                out_.add(c);
            }
        }
    }

    // The two uppercase hex digits, the "\x" prefix and the terminator fit in 8 bytes; for
    // example, byte 0x1B prints as \x1B.
    void addEscaped(char c) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
        out_.add(escaped);
    }

    // Produces one line per row: FILE:LINE:FIELD: NUMBER: message. The number's text is escaped,
    // and the message depends on the verdict.
    void textRow(const VerifyRow& row) {
        out_.add(names_[row.file]);
        out_.add(':');
        out_.addNumber(row.line);
        out_.add(':');
        out_.addNumber(row.field);
        out_.add(": ");
        addNumberText(row.text);
        out_.add(": ");
        const NumberVerdict& number = row.number;
        switch (number.verdict) {
            // Valid verdicts need no detail, so only their name is printed.
            case Verdict::Ok:
            case Verdict::Imeisv:
            case Verdict::Decimal:
                out_.add(verdictName(number.verdict));
                break;
            // number.check holds the character the number should carry, which is shown as the
            // expected value.
            case Verdict::WrongCheck:
                out_.add("wrong ");
                out_.add(checkName());
                out_.add(", expected ");
                out_.add(number.check);
                break;
            case Verdict::MissingCheck:
                out_.add("missing ");
                out_.add(checkName());
                out_.add(", it is ");
                out_.add(number.check);
                break;
            // number.detail holds the length that was found; the expected lengths named after it
            // depend on the mode.
            case Verdict::BadLength:
                out_.add("bad length ");
                out_.addNumber(number.detail);
                out_.add(mode_ == Mode::Imei
                             ? ", expected 14, 15 or 16 digits"
                             : ", expected 14 or 15 hexadecimal characters or 18 or 19 digits");
                break;
            case Verdict::BadCharacter: {
                out_.add("bad character ");
                // number.detail is a 1-based position, so detail 5 reads text[4]. Only printable
                // ASCII other than space is quoted; space and every other byte are printed
                // escaped.
                const auto c = static_cast<unsigned char>(row.text[number.detail - 1]);
                if (c > 0x20 && c < 0x7F) {
                    out_.add('\'');
                    out_.add(static_cast<char>(c));
                    out_.add('\'');
                } else {
                    addEscaped(static_cast<char>(c));
                }
                out_.add(" at position ");
                out_.addNumber(number.detail);
                out_.add(mode_ == Mode::Imei ? ", expected a decimal digit"
                                             : ", expected a hexadecimal digit");
                break;
            }
            // number.part tells which of the two parts of the decimal form exceeded its limit.
            case Verdict::OutOfRange:
                out_.add(number.part == DecimalPart::Manufacturer
                             ? "manufacturer code out of range, at most 4294967295"
                             : "serial number out of range, at most 16777215");
                break;
            case Verdict::ImeiRange:
                out_.add("decimal digits only: in the IMEI range, whose check digit is ");
                out_.add(number.check);
                break;
            case Verdict::Duplicate:
                out_.add("duplicate of ");
                if (!severalFiles_) out_.add("line ");
                addFirstOccurrence(row);
                break;
        }
        out_.add('\n');
    }

    // The columns are fixed, and only the detail column changes with the verdict: the check
    // character, the length or position, the part name, or the first occurrence.
    void csvRow(const VerifyRow& row) {
        addCsvField(out_, names_[row.file]);
        out_.add(',');
        out_.addNumber(row.line);
        out_.add(',');
        out_.addNumber(row.field);
        out_.add(',');
        addCsvField(out_, row.text);
        out_.add(',');
        out_.add(verdictName(row.number.verdict));
        out_.add(',');
        const NumberVerdict& number = row.number;
        switch (number.verdict) {
            case Verdict::Ok:
            case Verdict::Imeisv:
            case Verdict::Decimal:
                break;
            case Verdict::WrongCheck:
            case Verdict::MissingCheck:
            case Verdict::ImeiRange:
                out_.add(number.check);
                break;
            case Verdict::BadLength:
            case Verdict::BadCharacter:
                out_.addNumber(number.detail);
                break;
            case Verdict::OutOfRange:
                out_.add(number.part == DecimalPart::Manufacturer ? "manufacturer" : "serial");
                break;
            case Verdict::Duplicate:
                // With several files, "name:line" forms one field, which is quoted when the name
                // holds a comma, quote or line end. With a single file the field is just the line
                // number.
                if (severalFiles_) {
                    std::string where = names_[row.firstFile];
                    where += ':';
                    where += std::to_string(row.firstLine);
                    addCsvField(out_, where);
                } else {
                    out_.addNumber(row.firstLine);
                }
                break;
        }
        out_.add("\r\n");
    }

    Mode mode_;
    bool csv_;
    bool severalFiles_;
    Out out_;
    std::vector<std::string> names_;
};

}  // namespace

// Parses the options, runs verifyLists with the printer attached, then prints the summary and
// returns the exit status.
int runVerify(const QStringList& arguments) {
    QCommandLineParser parser;
    // With this mode a single dash also takes a whole word, so -meid and -copies 3 behave like
    // --meid and --copies 3.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption meid(QStringLiteral("meid"));
    const QCommandLineOption copies(QStringLiteral("copies"), QString(), QStringLiteral("N"));
    const QCommandLineOption csv(QStringLiteral("csv"));
    const QCommandLineOption progress(QStringLiteral("progress"));
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    parser.addOptions({meid, copies, csv, progress, help});
    QStringList withoutCommand = arguments;
    // Element 1 is "verify". Removing it leaves the program name first, which the parser skips,
    // followed by the command's own options and files.
    if (withoutCommand.size() > 1) withoutCommand.removeAt(1);
    if (!parser.parse(withoutCommand)) return usageError(parser.errorText());
    if (parser.isSet(help)) {
        std::fputs(kVerifyUsage, stdout);
        return kExitOk;
    }
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty()) return usageError(QStringLiteral("verify needs at least one FILE"));

    VerifySettings settings;
    settings.mode = parser.isSet(meid) ? Mode::Meid : Mode::Imei;
    settings.everyRow = parser.isSet(csv);
    if (parser.isSet(copies)) {
        bool ok = false;
        // toUInt fails on words, signs and values beyond uint. Zero is refused separately, so both
        // --copies 0 and --copies x are usage errors.
        const uint value = parser.value(copies).toUInt(&ok);
        if (!ok || value == 0) {
            return usageError(
                QStringLiteral("--copies needs a whole number of at least 1, not '%1'")
                    .arg(parser.value(copies)));
        }
        settings.copies = value;
    }

    // Built before verifyLists runs, so the CSV header enters the buffer ahead of any row.
    VerifyPrinter printer(paths, settings.mode, settings.everyRow);
    VerifyOutput output;
    // The lambda holds the printer by reference, so each row is buffered in the order verifyLists
    // delivers it.
    output.row = [&](const VerifyRow& row) { printer.row(row); };
    // Read errors go to standard error at once, while rows wait in the stdout buffer, so the two
    // streams can interleave differently from the order of events.
    output.readError = [](const ListReadError& error) {
        printError(QStringLiteral("%1: %2").arg(error.file, error.reason));
    };
    const VerifyResult result =
        verifyLists(paths, settings, output, progressReporter(parser.isSet(progress)));
    // When memory runs out, the rows printed so far are flushed, the summary is skipped and the
    // command fails.
    if (result.status == VerifyStatus::OutOfMemory) {
        printer.finish();
        printError(QStringLiteral("not enough memory to keep the numbers seen; checking stopped"));
        return kExitProblem;
    }
    printer.summary(result);
    // errno is set by the fwrite or fflush that failed inside Out.
    if (!printer.finish()) {
        printError(QStringLiteral("standard output: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return kExitProblem;
    }
    return result.clean() ? kExitOk : kExitProblem;
}

}  // namespace numbrook::cli
