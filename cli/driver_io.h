// What every driver command shares: exit statuses, how texts reach the
// terminal, how problems are reported, and the file arguments, where "-"
// stands for standard input or output.
#pragma once

#include <QFile>
#include <QString>
#include <cstdio>
#include <memory>
#include <optional>

#include "numbrook/core.h"

namespace numbrook::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitProblem = 1;
inline constexpr int kExitUsage = 2;

// The program's name at the start of every error line.
inline constexpr char kProgramName[] = "numbrook-cli";

// Settles how the process meets the system before anything is written: a
// write past the file-size limit (ulimit -f) fails with an error the driver
// reports, naming the file, instead of ending the process with SIGXFSZ.
void prepareProcess();

// Writes text and a line end to stream in the terminal's encoding.
void printLine(std::FILE* stream, const QString& text);

// "numbrook-cli: text" on standard error.
void printError(const QString& text);

// Reports a usage problem with the hint to --help; returns kExitUsage.
[[nodiscard]] int usageError(const QString& problem);

// Percentages on standard error, each once; an empty Progress when not shown.
[[nodiscard]] Progress progressReporter(bool shown);

// Where a run's messages go. Texts that report success go to standard
// output, or to standard error when the data itself goes to standard output,
// and nowhere with --quiet; errors always go to standard error.
class Messages {
public:
    Messages(bool quiet, bool dataOnStandardOutput)
        : quiet_(quiet), dataOnStandardOutput_(dataOnStandardOutput) {}
    void success(const QString& text) const;
    void error(const QString& text) const { printError(text); }

private:
    bool quiet_;
    bool dataOnStandardOutput_;
};

// An --in argument: "-" reads standard input, anything else names a file.
class InputArgument {
public:
    explicit InputArgument(const QString& argument);
    InputSource& source() { return source_; }
    bool isStandardInput() const { return standardInput_ != nullptr; }

private:
    std::unique_ptr<QFile> standardInput_;
    InputSource source_;
};

// An --out argument. "-", and a path that leads to the standard output the
// process was given (/dev/stdout), write that open standard output as it
// stands. Any other path is the run's output file; the run itself writes a
// character device such as /dev/null or a named pipe in place, and any other
// file in full or not at all.
class OutputArgument {
public:
    explicit OutputArgument(const QString& argument);

    // Opens standard output; anything else is opened by the run. On
    // failure, the result to report.
    [[nodiscard]] std::optional<RunResult> open(Operation operation);
    // The target to run on; valid after a successful open().
    OutputTarget& target() { return *target_; }
    bool isStandardOutput() const { return standardOutput_; }
    // A regular file (or a new one), replaced when the run goes through; not
    // a device, whose bytes cannot be read back beside it.
    bool isFile() const { return !standardOutput_ && !device_; }

private:
    QString argument_;
    bool standardOutput_ = false;
    bool device_ = false;
    std::unique_ptr<QFile> file_;
    std::optional<OutputTarget> target_;
};

}  // namespace numbrook::cli
