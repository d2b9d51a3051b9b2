/*
 * Runs the convert command: parses and checks its options, then opens the output, an optional MD5
 * digest over it and the list reader, in that order. ListConversion then takes either every number
 * of the list or each TEXT argument, sends each number it cannot convert to reportProblem on
 * standard error, and finish() gives the result. Open, read and write failures print FILE: reason
 * and return kExitProblem; after a finished run the digest step gives the exit status.
 */
#include "convert_command.h"

#include <QCommandLineParser>
#include <QFile>
#include <cstdio>
#include <optional>

#include "driver_io.h"
#include "numbrook/conversion.h"
#include "numbrook/list_reader.h"
#include "output_digest.h"

namespace numbrook::cli {
namespace {

// Printed as it stands to standard output for --help or -h, which returns kExitOk before any other
// option is checked.
const char kConvertHelp[] =
    "Usage:\n"
    "  numbrook-cli convert --to FORM [--check] [--grouped] [-o FILE [--md5]]\n"
    "                       [--progress] (-i FILE | TEXT...)\n"
    "\n"
    "Writes every number of the list FILE (\"-\" reads standard input), or every\n"
    "TEXT, in another form: one converted number per line, in the input's order, on\n"
    "standard output or to -o FILE.\n"
    "\n"
    "  --to FORM        decimal  an MEID's 18-digit decimal form\n"
    "                   hex      an MEID's 14 hexadecimal characters (upper case)\n"
    "                   pesn     an MEID's pseudo ESN (80 and 6 hexadecimal digits)\n"
    "                   imei     the 15-digit IMEI of an IMEISV or a 14-digit body\n"
    "  --check          append the check character (hex: base 16; decimal: Luhn)\n"
    "  --grouped        write the groups in common use: decimal 29360 87365 0070 3710,\n"
    "                   hex AF 01 23 45 0A BC DE, imei 35-209900-176148-1\n"
    "  -o, --out FILE   write to FILE (lines end in CR LF, as the lists generate\n"
    "                   writes); replaced only when every number was converted;\n"
    "                   - writes standard output (the default, lines end in LF)\n"
    "  --md5            also write FILE.md5 in the md5sum format (needs -o FILE)\n"
    "  -i, --in FILE    the list: numbers separated by spaces, tabs, commas,\n"
    "                   semicolons or line ends; - reads standard input\n"
    "  --progress       report progress on standard error (with --in)\n"
    "\n"
    "MEIDs are read in either form, in either case: 14 hexadecimal characters (15\n"
    "with the check character) or 18 digits (19 with the Luhn digit). IMEIs are read\n"
    "as 14, 15 (with the check digit) or 16 digits (IMEISV). Hyphens are ignored.\n"
    "A number that cannot be converted is reported on standard error as\n"
    "FILE:LINE:FIELD: NUMBER: message (TEXTs as \"(arguments)\", line 1, field N)\n"
    "and no --out file is written.\n"
    "\n"
    "Exit status: 0 when every number was converted, 1 when a number could not be\n"
    "converted or a file could not be read or written, 2 for a usage error.\n";

// The name under which the TEXTs of the command line are reported.
const QString kArgumentsSource = QStringLiteral("(arguments)");

// The number as it stands, with bytes that would disturb a terminal escaped.
QString printable(std::string_view number) {
    QString text;
    text.reserve(static_cast<qsizetype>(number.size()));
    // Printable ASCII, 0x20 to 0x7E, is kept; every other byte becomes \xHH in upper case, so ESC
    // (0x1B) reads \x1B and the UTF-8 bytes of é read \xC3\xA9.
    for (const char c : number) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            text += QLatin1Char(c);
        } else {
            text += QStringLiteral("\\x") +
                    QString::number(byte, 16).rightJustified(2, QLatin1Char('0')).toUpper();
        }
    }
    return text;
}

void reportProblem(const NumberPlace& place, std::string_view number, const QString& message) {
    // Used as the conversion's problem callback. The two-argument arg fills %4 and %5 in one pass,
    // so a % sequence inside the number is not substituted again by the message.
    printLine(stderr, QStringLiteral("%1:%2:%3: %4: %5")
                          .arg(place.source)
                          .arg(place.line)
                          .arg(place.field)
                          .arg(printable(number), message));
}

QCommandLineOption valueOption(const char* name, const char* valueName) {
    // An option that takes a value shown as valueName, with no description text.
    return QCommandLineOption(QString::fromLatin1(name), QString(), QString::fromLatin1(valueName));
}

}  // namespace

int runConvert(const QStringList& arguments) {
    // Drops the command word after the program name, so the parser sees the program name followed
    // only by this command's options and TEXTs; a list of one argument or none is parsed as given.
    QStringList withoutCommand = arguments;
    if (withoutCommand.size() > 1) withoutCommand.removeAt(1);

    QCommandLineParser parser;
    // A single dash before a word is read as a long option, so -in FILE means --in FILE.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption to = valueOption("to", "FORM");
    const QCommandLineOption check(QStringLiteral("check"));
    const QCommandLineOption grouped(QStringLiteral("grouped"));
    const QCommandLineOption out(QStringList{QStringLiteral("o"), QStringLiteral("out")}, QString(),
                                 QStringLiteral("FILE"));
    const QCommandLineOption md5(QStringLiteral("md5"));
    const QCommandLineOption in(QStringList{QStringLiteral("i"), QStringLiteral("in")}, QString(),
                                QStringLiteral("FILE"));
    const QCommandLineOption progress(QStringLiteral("progress"));
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    parser.addOptions({to, check, grouped, out, md5, in, progress, help});
    if (!parser.parse(withoutCommand)) return usageError(parser.errorText());
    if (parser.isSet(help)) {
        std::fputs(kConvertHelp, stdout);
        return kExitOk;
    }

    if (!parser.isSet(to)) return usageError(QStringLiteral("missing --to"));
    const std::optional<NumberForm> form = numberFormNamed(parser.value(to));
    if (!form) {
        return usageError(QStringLiteral("unknown form '%1' for --to (decimal, hex, pesn or imei)")
                              .arg(parser.value(to)));
    }
    // When both --check and --grouped are given, the message names check.
    if (*form == NumberForm::Pesn && (parser.isSet(check) || parser.isSet(grouped))) {
        return usageError(
            QStringLiteral("--%1 does not apply to pesn: a pseudo ESN has no check character and "
                           "no grouped form")
                .arg(parser.isSet(check) ? QStringLiteral("check") : QStringLiteral("grouped")));
    }
    const QStringList texts = parser.positionalArguments();
    // Exactly one input is allowed: the list file or at least one TEXT.
    if (parser.isSet(in) && !texts.isEmpty())
        return usageError(QStringLiteral("give either --in FILE or TEXT, not both"));
    if (!parser.isSet(in) && texts.isEmpty())
        return usageError(QStringLiteral("nothing to convert: give --in FILE or TEXT"));

    ConvertOptions options;
    options.form = *form;
    options.check = parser.isSet(check);
    options.grouped = parser.isSet(grouped);

    // Without --out, or with "-", the numbers go to standard output.
    OutputArgument output(parser.isSet(out) ? parser.value(out) : QStringLiteral("-"));
    // Checked before output.open is called, so this usage error returns before the output is
    // touched.
    if (parser.isSet(md5) && !output.isFile())
        return usageError(
            QStringLiteral("--md5 needs an output file, not standard output or a device"));
    // Files get the generator's CR LF; what is read from a pipe gets LF.
    if (output.isFile()) options.lineEnd = "\r\n";
    // The output is opened as Operation::Generation before the list is read; a failure prints
    // FILE: reason and exits with kExitProblem.
    if (auto failure = output.open(Operation::Generation)) {
        printError(QStringLiteral("%1: %2").arg(failure->file, failure->reason));
        return kExitProblem;
    }
    // Made over the output target before any number is written; its flag is false without --md5.
    OutputDigest digest(output.target(), parser.isSet(md5));

    // An unreadable list is reported before anything is written.
    std::optional<ListReader> reader;
    if (parser.isSet(in)) {
        // Constructed with the path and opened at once, so an unreadable list stops the run before
        // the conversion is opened.
        reader.emplace(parser.value(in));
        if (const auto error = reader->open()) {
            printError(QStringLiteral("%1: %2").arg(error->file, error->reason));
            return kExitProblem;
        }
    }

    ListConversion conversion(output.target(), options, reportProblem);
    if (auto failure = conversion.open()) {
        printError(QStringLiteral("%1: %2").arg(failure->file, failure->reason));
        return kExitProblem;
    }
    if (reader) {
        const QString source = reader->path();
        // The list's own path names it in problem reports; progressReporter is told whether
        // --progress was set.
        if (auto failure =
                conversion.addList(*reader, source, progressReporter(parser.isSet(progress)))) {
            printError(QStringLiteral("%1: %2").arg(failure->file, failure->reason));
            return kExitProblem;
        }
    } else {
        std::uint64_t field = 0;
        for (const QString& text : texts)
            conversion.add(QFile::encodeName(text).toStdString(), kArgumentsSource, 1, ++field);
    }
    const ConversionResult result = conversion.finish();
    // A status other than Completed is reported with its file and reason. Numbers that could not
    // be converted leave the status Completed but succeeded() false; they were reported already,
    // and the exit becomes kExitProblem.
    if (result.status != RunStatus::Completed) {
        printError(QStringLiteral("%1: %2").arg(result.file, result.reason));
        return kExitProblem;
    }
    // The digest step is told whether every number was converted and which exit code to give.
    return digest.finish(result.succeeded(), result.succeeded() ? kExitOk : kExitProblem);
}

}  // namespace numbrook::cli
