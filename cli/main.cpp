// numbrook-cli: the number engine from the command line. Each option stands
// for the generator window's control of the same meaning and is read the way
// the window reads it.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "convert_command.h"
#include "driver_io.h"
#include "numbrook/check_digit.h"
#include "numbrook/code_page.h"
#include "numbrook/core.h"
#include "output_digest.h"
#include "verify_command.h"

using namespace numbrook;
using namespace numbrook::cli;

namespace {

// The title the window's messages carry; the driver prints only their texts.
const QString kApplicationTitle = QStringLiteral("Vantrel");

// Printed unchanged on standard output for --help or -h. That happens when either one replaces the
// command, or when it follows generate, complete or check. verify and convert go to their own
// runners before the table is consulted, so their --help is handled there.
const char kUsage[] =
    "Usage: numbrook-cli generate -o FILE [OPTION]...\n"
    "  or:  numbrook-cli complete -i FILE -o FILE [OPTION]...\n"
    "  or:  numbrook-cli check [--meid] TEXT\n"
    "  or:  numbrook-cli verify [--meid] [--copies N] [--csv] [--progress] FILE...\n"
    "  or:  numbrook-cli convert --to FORM [--check] [--grouped] [-o FILE [--md5]]\n"
    "                            (-i FILE | TEXT...)\n"
    "  or:  numbrook-cli --help | --version\n"
    "Write lists of IMEI (decimal) or MEID (hexadecimal) numbers with their check\n"
    "characters, complete every line of a text file, show the check character of\n"
    "one 14-character body, check whole lists or convert them to other forms. Each option stands "
    "for the generator window's control\n"
    "of the same meaning and is read the way the window reads it.\n"
    "\n"
    "Commands:\n"
    "  generate    write the list that --start, --count, --step, --down, --copies,\n"
    "              --columns and --shuffle describe to FILE (created, or replaced\n"
    "              when it exists)\n"
    "  complete    write every line of the input with its check character; a line\n"
    "              ends at CR LF, LF or a lone CR and keeps its line end, a last line\n"
    "              without one gets CR LF (input and output may be the same file)\n"
    "  check       print the check character of TEXT (an empty line when it is\n"
    "              shorter than 14 characters)\n"
    "  verify      check every number of the lists and find the ones that occur\n"
    "              twice (- reads standard input; see 'numbrook-cli verify --help')\n"
    "  convert     write every number in another form: decimal, hex, pesn or imei\n"
    "              (see 'numbrook-cli convert --help')\n"
    "\n"
    "Options:\n"
    "  -o, --out FILE        the output file; - writes standard output\n"
    "  -i, --in FILE         the file to complete; - reads standard input\n"
    "      --start TEXT      start body, 14 characters: decimal digits, or\n"
    "                        hexadecimal digits with --meid (default: empty)\n"
    "      --count TEXT      how many numbers to write (default: 1)\n"
    "      --step TEXT       step between values (default: 1)\n"
    "      --down            count down instead of up\n"
    "      --copies TEXT     copies of each value (default: 1)\n"
    "      --columns TEXT    numbers per line (default: 1)\n"
    "      --shuffle         shuffle the list before writing\n"
    "      --meid            MEID mode (hexadecimal) instead of IMEI mode (decimal)\n"
    "      --progress        report progress on standard error\n"
    "      --md5             also write FILE.md5, the list's digest in the md5sum\n"
    "                        format (FILE must not be standard output)\n"
    "  -q, --quiet           print nothing when the run goes through\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "      --                ends the options, so TEXT may begin with \"-\"\n"
    "\n"
    "The numbers --count, --step, --copies and --columns are read as the window\n"
    "reads its boxes: full-width digits count, leading blanks are skipped, the\n"
    "digits up to the first other character are taken, a text without a leading\n"
    "number reads as 0 (--count abc writes an empty file), and values beyond the\n"
    "32-bit range stop at its limits; copies and columns below 1 count as 1.\n"
    "\n"
    "Output:\n"
    "  The message of a run that went through is printed on standard output, or on\n"
    "  standard error when the data goes to standard output; errors go to standard\n"
    "  error. A file is replaced only once every byte of it was written; a failed\n"
    "  run leaves the earlier file as it was.\n"
    "\n"
    "Exit status:\n"
    "  0  the file was written or the check character shown\n"
    "  1  a problem was reported (a file that cannot be read or written, a full\n"
    "     disk, a list too large to shuffle, a rejected TEXT)\n"
    "  2  a usage error, such as an unknown option or a --start the start box\n"
    "     would not take\n"
    "\n"
    "Examples:\n"
    "  numbrook-cli generate --start 49015420323751 --count 1000 -o list.txt\n"
    "  numbrook-cli complete -i bodies.txt -o -\n"
    "  printf '49015420323751\\n' | numbrook-cli complete -q -i - -o - | sort\n"
    "  numbrook-cli check 49015420323751\n";

// One row of the table main() dispatches through. It holds the options the parser learns for the
// command, the long names among them that must be given (checked by name, without dashes), and
// whether the command takes exactly one positional TEXT or none.
struct Command {
    QString name;
    QList<QCommandLineOption> options;
    QStringList required;
    bool takesText = false;
};

// Options get no description because the help text is the fixed kUsage rather than the parser's
// own; only the names and the value name matter to the parser.
QCommandLineOption valueOption(const QStringList& names, const QString& valueName) {
    return QCommandLineOption(names, QString(), valueName);
}

// Single-name form, used for the long-only generate options such as --start and --count.
QCommandLineOption valueOption(const QString& name, const QString& valueName) {
    return valueOption(QStringList{name}, valueName);
}

// The shared options are built once and copied into each row that accepts them. An option missing
// from a command's row makes parse() fail as unknown, so check accepts only --meid, and complete
// accepts none of the generate-only boxes.
QList<Command> commands() {
    const auto meid = QCommandLineOption(QStringLiteral("meid"));
    const auto progress = QCommandLineOption(QStringLiteral("progress"));
    const auto quiet =
        QCommandLineOption(QStringList{QStringLiteral("q"), QStringLiteral("quiet")});
    const auto out =
        valueOption({QStringLiteral("o"), QStringLiteral("out")}, QStringLiteral("FILE"));
    const auto in =
        valueOption({QStringLiteral("i"), QStringLiteral("in")}, QStringLiteral("FILE"));
    const auto md5 = QCommandLineOption(QStringLiteral("md5"));
    return {
        {QStringLiteral("generate"),
         {out, valueOption(QStringLiteral("start"), QStringLiteral("TEXT")),
          valueOption(QStringLiteral("count"), QStringLiteral("TEXT")),
          valueOption(QStringLiteral("step"), QStringLiteral("TEXT")),
          QCommandLineOption(QStringLiteral("down")),
          valueOption(QStringLiteral("copies"), QStringLiteral("TEXT")),
          valueOption(QStringLiteral("columns"), QStringLiteral("TEXT")),
          QCommandLineOption(QStringLiteral("shuffle")), meid, progress, quiet, md5},
         {QStringLiteral("out")},
         false},
        {QStringLiteral("complete"),
         {in, out, meid, progress, quiet, md5},
         {QStringLiteral("in"), QStringLiteral("out")},
         false},
        {QStringLiteral("check"), {meid}, {}, true},
    };
}

// The first character of a --start text that the window's start box does
// not take in `mode` (decimal digits; hexadecimal digits, which the box turns
// into upper case as they are typed), with its position from 1.
std::optional<std::pair<char32_t, qsizetype>> refusedStartCharacter(const QString& start,
                                                                    Mode mode) {
    // Works on code points rather than UTF-16 units, so a character outside the Basic Multilingual
    // Plane counts as one position and is reported whole.
    const QList<uint> characters = start.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        const bool digit = c >= U'0' && c <= U'9';
        const bool hexLetter = (c >= U'A' && c <= U'F') || (c >= U'a' && c <= U'f');
        // Only ASCII ranges pass, so full-width digits are refused here. In IMEI mode "4901A"
        // gives ('A', 5); in MEID mode "4901a" passes. An empty text gives nothing, and that is
        // what an unset --start reads as.
        if (!digit && !(mode == Mode::Meid && hexLetter)) return std::pair{c, i + 1};
    }
    return std::nullopt;
}

QString describeCharacter(char32_t c) {
    const QString text = QString::fromUcs4(&c, 1);
    // Printable characters other than the space appear quoted. The space, control characters and
    // other unprintable ones appear as a code point with at least four upper-case hex digits, so a
    // tab becomes U+0009.
    if (QChar::isPrint(c) && c != U' ') return QStringLiteral("'%1'").arg(text);
    return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

// Reports how a run ended: its message as a success, or as an error.
int finish(const RunResult& result, const Messages& messages) {
    // Both outcomes take their text from messageFor. A failure goes to standard error and yields
    // 1; a success goes wherever Messages sends it (nowhere with --quiet) and yields 0.
    const UserMessage message = messageFor(result, kApplicationTitle);
    if (!result.succeeded()) {
        messages.error(message.text);
        return kExitProblem;
    }
    messages.success(message.text);
    return kExitOk;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Runs before any output is opened, so a write beyond the file-size limit comes back as an
    // error the run can report, naming its file.
    prepareProcess();
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    // arguments[0] is the program itself, so a call with no command at all is a usage error with
    // status 2.
    if (arguments.size() < 2) return usageError(QStringLiteral("missing command"));
    const QString commandName = arguments.at(1);
    // Help and version are recognised here only as the first argument. After a table command,
    // --help is handled by the parser below, while --version or -V there is an unknown option.
    if (commandName == QStringLiteral("--help") || commandName == QStringLiteral("-h")) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (commandName == QStringLiteral("--version") || commandName == QStringLiteral("-V")) {
        std::puts("numbrook-cli " NUMBROOK_VERSION);
        return kExitOk;
    }

    // verify and convert parse the whole argument list themselves, with the command name still at
    // index 1.
    if (commandName == QStringLiteral("verify")) return runVerify(arguments);
    if (commandName == QStringLiteral("convert")) return runConvert(arguments);

    const QList<Command> all = commands();
    const auto command = std::find_if(all.begin(), all.end(),
                                      [&](const Command& c) { return c.name == commandName; });
    if (command == all.end())
        return usageError(QStringLiteral("unknown command '%1'").arg(commandName));

    QCommandLineParser parser;
    // Single-dash words such as -start are read as long options rather than as a bundle of short
    // letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(command->options);
    // Added for every command, so generate --help, complete --help and check --help all print the
    // general usage.
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    parser.addOption(help);
    // Dropping the command name leaves the program name first, which parse() skips, so the command
    // name is not taken for a positional argument.
    arguments.removeAt(1);
    if (!parser.parse(arguments)) return usageError(parser.errorText());
    if (parser.isSet(help)) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    // The first missing required option is reported: complete -o out.txt gives "missing --in".
    for (const QString& name : command->required) {
        if (!parser.isSet(name)) return usageError(QStringLiteral("missing --%1").arg(name));
    }
    const QStringList positional = parser.positionalArguments();
    // check must get exactly one TEXT and the other commands none; for those, the first extra
    // argument is named in the error.
    if (command->takesText ? positional.size() != 1 : !positional.isEmpty()) {
        return usageError(command->takesText
                              ? QStringLiteral("check takes exactly one TEXT")
                              : QStringLiteral("unexpected argument '%1'").arg(positional.first()));
    }

    // A flag the command does not have is not set.
    const auto flag = [&](const QString& name) {
        // isSet is only asked about options this command's parser has. For check, the progress,
        // quiet and md5 flags therefore read as false.
        return std::any_of(command->options.begin(), command->options.end(),
                           [&](const QCommandLineOption& o) { return o.names().contains(name); }) &&
               parser.isSet(name);
    };
    const Mode mode = flag(QStringLiteral("meid")) ? Mode::Meid : Mode::Imei;
    const Progress progress = progressReporter(flag(QStringLiteral("progress")));
    const bool quiet = flag(QStringLiteral("quiet"));
    // The digest goes beside the list, so the list must be a file.
    const auto md5Problem = [&](const OutputArgument& output) -> std::optional<QString> {
        // Refused as a usage error before anything is opened when the output is "-", a path to the
        // process's own standard output, or a device such as /dev/null. Without --md5 every output
        // passes.
        if (flag(QStringLiteral("md5")) && !output.isFile())
            return QStringLiteral("--md5 needs an output file, not standard output or a device");
        return std::nullopt;
    };

    if (command->name == QStringLiteral("generate")) {
        // Left out, an option keeps the window's initial content.
        GenerateTexts texts;
        // Pairs each option with the GenerateTexts field it fills. Only options that were given
        // overwrite their field, after conversion from Unicode to the engine's code page.
        const std::pair<const char*, std::string*> boxes[] = {
            {"start", &texts.start},   {"count", &texts.count},     {"step", &texts.step},
            {"copies", &texts.copies}, {"columns", &texts.columns},
        };
        for (const auto& [option, text] : boxes) {
            const QString name = QString::fromLatin1(option);
            if (parser.isSet(name)) *text = codepage::fromUnicode(parser.value(name));
        }
        // Checked on the Unicode text once the fields are filled; a refused character ends the run
        // with status 2 before the output is touched. For example, --start 4901x gives "--start:
        // 'x' at position 5 is not a decimal digit (IMEI mode)".
        if (const auto refused =
                refusedStartCharacter(parser.value(QStringLiteral("start")), mode)) {
            return usageError(QStringLiteral("--start: %1 at position %2 is not %3")
                                  .arg(describeCharacter(refused->first))
                                  .arg(refused->second)
                                  .arg(mode == Mode::Imei
                                           ? QStringLiteral("a decimal digit (IMEI mode)")
                                           : QStringLiteral("a hexadecimal digit (MEID mode)")));
        }
        // --down and --shuffle are plain flags that need no reading like the boxes.
        texts.increasing = !parser.isSet(QStringLiteral("down"));
        texts.shuffle = parser.isSet(QStringLiteral("shuffle"));
        texts.mode = mode;
        OutputArgument output(parser.value(QStringLiteral("out")));
        if (auto problem = md5Problem(output)) return usageError(*problem);
        // When the list itself goes to standard output, success texts move to standard error so
        // they do not mix with the data.
        const Messages messages(quiet, output.isStandardOutput());
        if (auto failure = output.open(Operation::Generation)) return finish(*failure, messages);
        // Built after open() and before generate(), so it observes every byte the run writes to
        // the target.
        OutputDigest digest(output.target(), flag(QStringLiteral("md5")));
        ShuffleRng rng;
        const RunResult result =
            generate(readGenerateSettings(texts), output.target(), rng, progress);
        // Both arguments are evaluated before OutputDigest::finish runs, so the run's own message
        // is printed first. If the list went through but FILE.md5 cannot be written, the success
        // message is followed by an error and the status becomes 1.
        return digest.finish(result.succeeded(), finish(result, messages));
    }
    if (command->name == QStringLiteral("complete")) {
        // Built from the same parser value whether it is "-" or a path; standard input is wrapped
        // as a device, any other text as a file.
        InputArgument input(parser.value(QStringLiteral("in")));
        OutputArgument output(parser.value(QStringLiteral("out")));
        if (auto problem = md5Problem(output)) return usageError(*problem);
        const Messages messages(quiet, output.isStandardOutput());
        // The input opens first, as in the window, which asks for the output
        // only once the input is open.
        if (auto failure = input.source().open()) return finish(*failure, messages);
        // Reached only after the input opened, so a missing or unreadable input is reported before
        // the output is prepared.
        if (auto failure = output.open(Operation::Completion)) return finish(*failure, messages);
        OutputDigest digest(output.target(), flag(QStringLiteral("md5")));
        // The same mode as for check: with --meid the lines are completed as hexadecimal bodies.
        const RunResult result = complete(input.source(), output.target(), mode, progress);
        return digest.finish(result.succeeded(), finish(result, messages));
    }

    // Only check reaches this point, with exactly one positional TEXT, converted to the engine's
    // code page before it is examined.
    const std::string body = codepage::fromUnicode(positional.first());
    // A character the engine rejects gives the message the window shows for a refused start body.
    // It appears on standard error with status 1, and only its text is printed, not its title.
    if (findRejectedCharacter(body, mode)) {
        printError(rejectedStartMessage(mode, kApplicationTitle).text);
        return kExitProblem;
    }
    // The check character goes back through the code page to Unicode. The usage text gives an
    // empty line for bodies shorter than 14 characters.
    printLine(stdout, codepage::toUnicode(ComputeCheckDigit(body, mode)));
    return kExitOk;
}
