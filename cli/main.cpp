// numbrook-cli: the number engine from the command line. Each option stands
// for the generator window's control of the same meaning and is read the way
// the window reads it.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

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

const char kUsage[] =
    "Usage:\n"
    "  numbrook-cli generate --out FILE [--start TEXT] [--count TEXT] [--step TEXT] [--down]\n"
    "                        [--copies TEXT] [--columns TEXT] [--shuffle] [--meid] [--progress]\n"
    "                        [--md5]\n"
    "  numbrook-cli complete --in FILE --out FILE [--meid] [--progress] [--md5]\n"
    "  numbrook-cli check [--meid] TEXT\n"
    "  numbrook-cli verify [--meid] [--copies N] [--csv] [--progress] FILE...\n"
    "  numbrook-cli convert --to FORM [--check] [--grouped] [--out FILE [--md5]]\n"
    "                       (--in FILE | TEXT...)\n"
    "  numbrook-cli --help\n"
    "  numbrook-cli --version\n"
    "\n"
    "Writes lists of IMEI (decimal) or MEID (hexadecimal) numbers with their check\n"
    "characters, completes every line of a text file, or shows the check character\n"
    "of one 14-character body. Each option stands for the generator window's control\n"
    "of the same meaning and is read the way the window reads it.\n"
    "\n"
    "generate   write a list to FILE (created, or replaced when it exists)\n"
    "  --out FILE       the output file\n"
    "  --start TEXT     start body, 14 characters (default: empty)\n"
    "  --count TEXT     how many numbers to write (default: 1)\n"
    "  --step TEXT      step between values (default: 1)\n"
    "  --down           count down instead of up\n"
    "  --copies TEXT    copies of each value (default: 1)\n"
    "  --columns TEXT   numbers per line (default: 1)\n"
    "  --shuffle        shuffle the list before writing\n"
    "complete   write every line of --in FILE with its check character to --out FILE\n"
    "           (--in and --out may name the same file)\n"
    "check      print the check character of TEXT (an empty line when it is shorter\n"
    "           than 14 characters)\n"
    "verify     check every number of the lists, and find the ones that occur twice\n"
    "           (\"-\" reads standard input; see 'numbrook-cli verify --help')\n"
    "convert    write every number in another form: decimal, hex, pesn or imei\n"
    "           (see 'numbrook-cli convert --help')\n"
    "\n"
    "  --meid           MEID mode (hexadecimal) instead of IMEI mode (decimal)\n"
    "  --progress       report progress on standard error\n"
    "  --md5            also write FILE.md5, the list's digest in the md5sum format\n"
    "  --               ends the options, so TEXT may begin with \"-\"\n"
    "\n"
    "Messages are printed on standard output, errors on standard error.\n"
    "Exit status: 0 when the file was written or the check character shown, 1 when a\n"
    "problem was reported, 2 for a usage error.\n";

struct Command {
    QString name;
    QList<QCommandLineOption> options;
    QStringList required;
    bool takesText = false;
};

QCommandLineOption valueOption(const QString& name, const QString& valueName) {
    return QCommandLineOption(name, QString(), valueName);
}

QList<Command> commands() {
    const auto meid = QCommandLineOption(QStringLiteral("meid"));
    const auto progress = QCommandLineOption(QStringLiteral("progress"));
    const auto md5 = QCommandLineOption(QStringLiteral("md5"));
    const auto out = valueOption(QStringLiteral("out"), QStringLiteral("FILE"));
    return {
        {QStringLiteral("generate"),
         {out, valueOption(QStringLiteral("start"), QStringLiteral("TEXT")),
          valueOption(QStringLiteral("count"), QStringLiteral("TEXT")),
          valueOption(QStringLiteral("step"), QStringLiteral("TEXT")),
          QCommandLineOption(QStringLiteral("down")),
          valueOption(QStringLiteral("copies"), QStringLiteral("TEXT")),
          valueOption(QStringLiteral("columns"), QStringLiteral("TEXT")),
          QCommandLineOption(QStringLiteral("shuffle")), meid, progress, md5},
         {QStringLiteral("out")},
         false},
        {QStringLiteral("complete"),
         {valueOption(QStringLiteral("in"), QStringLiteral("FILE")), out, meid, progress, md5},
         {QStringLiteral("in"), QStringLiteral("out")},
         false},
        {QStringLiteral("check"), {meid}, {}, true},
    };
}

// Prints the message a run ends with: on standard output when the run went
// through, on standard error when it failed.
int finish(const RunResult& result) {
    const UserMessage message = messageFor(result, kApplicationTitle);
    printLine(result.succeeded() ? stdout : stderr, message.text);
    return result.succeeded() ? kExitOk : kExitProblem;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) return usageError(QStringLiteral("missing command"));
    const QString commandName = arguments.at(1);
    if (commandName == QStringLiteral("--help") || commandName == QStringLiteral("-h")) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (commandName == QStringLiteral("--version")) {
        std::puts("numbrook-cli " NUMBROOK_VERSION);
        return kExitOk;
    }

    if (commandName == QStringLiteral("verify")) return runVerify(arguments);
    if (commandName == QStringLiteral("convert")) return runConvert(arguments);

    const QList<Command> all = commands();
    const auto command = std::find_if(all.begin(), all.end(),
                                      [&](const Command& c) { return c.name == commandName; });
    if (command == all.end())
        return usageError(QStringLiteral("unknown command '%1'").arg(commandName));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(command->options);
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    parser.addOption(help);
    arguments.removeAt(1);
    if (!parser.parse(arguments)) return usageError(parser.errorText());
    if (parser.isSet(help)) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    for (const QString& name : command->required) {
        if (!parser.isSet(name)) return usageError(QStringLiteral("missing --%1").arg(name));
    }
    const QStringList positional = parser.positionalArguments();
    if (command->takesText ? positional.size() != 1 : !positional.isEmpty()) {
        return usageError(command->takesText
                              ? QStringLiteral("check takes exactly one TEXT")
                              : QStringLiteral("unexpected argument '%1'").arg(positional.first()));
    }

    const Mode mode = parser.isSet(QStringLiteral("meid")) ? Mode::Meid : Mode::Imei;
    const Progress progress = progressReporter(parser.isSet(QStringLiteral("progress")));

    if (command->name == QStringLiteral("generate")) {
        // Left out, an option keeps the window's initial content.
        GenerateTexts texts;
        const std::pair<const char*, std::string*> boxes[] = {
            {"start", &texts.start},   {"count", &texts.count},     {"step", &texts.step},
            {"copies", &texts.copies}, {"columns", &texts.columns},
        };
        for (const auto& [option, text] : boxes) {
            const QString name = QString::fromLatin1(option);
            if (parser.isSet(name)) *text = codepage::fromUnicode(parser.value(name));
        }
        texts.increasing = !parser.isSet(QStringLiteral("down"));
        texts.shuffle = parser.isSet(QStringLiteral("shuffle"));
        texts.mode = mode;
        OutputTarget output = OutputTarget::file(parser.value(QStringLiteral("out")));
        OutputDigest digest(output, parser.isSet(QStringLiteral("md5")));
        ShuffleRng rng;
        const RunResult result = generate(readGenerateSettings(texts), output, rng, progress);
        return digest.finish(result.succeeded(), finish(result));
    }
    if (command->name == QStringLiteral("complete")) {
        InputSource input = InputSource::file(parser.value(QStringLiteral("in")));
        OutputTarget output = OutputTarget::file(parser.value(QStringLiteral("out")));
        OutputDigest digest(output, parser.isSet(QStringLiteral("md5")));
        const RunResult result = complete(input, output, mode, progress);
        return digest.finish(result.succeeded(), finish(result));
    }

    const std::string body = codepage::fromUnicode(positional.first());
    if (findRejectedCharacter(body, mode)) {
        printLine(stdout, rejectedStartMessage(mode, kApplicationTitle).text);
        return kExitProblem;
    }
    printLine(stdout, codepage::toUnicode(ComputeCheckDigit(body, mode)));
    return kExitOk;
}
