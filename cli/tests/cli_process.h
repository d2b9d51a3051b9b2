// Runs numbrook-cli as a user's script would: in a folder, with bytes on its
// standard input, and collects its output and exit status.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <ostream>

namespace numbrook::cli_testing {

struct ProcessRun {
    bool finished = false;  // neither killed by a signal nor hanging
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline std::ostream& operator<<(std::ostream& os, const ProcessRun& run) {
    return os << "exit " << run.exitCode << (run.finished ? "" : " (crashed or hung)")
              << ", stdout: " << run.out.toStdString() << ", stderr: " << run.err.toStdString();
}

inline ProcessRun runCliIn(const QString& folder, const QStringList& arguments,
                           const QByteArray& input = {}, int timeoutMs = 120000) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(NUMBROOK_CLI_PATH), arguments);
    process.waitForStarted();
    process.write(input);
    process.closeWriteChannel();
    ProcessRun run;
    run.finished =
        process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished) process.kill();
    run.exitCode = run.finished ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

}  // namespace numbrook::cli_testing
