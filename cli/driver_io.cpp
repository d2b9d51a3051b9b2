#include "driver_io.h"

#include <QDir>
#include <algorithm>
#include <csignal>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "console.h"

namespace numbrook::cli {
namespace {

const QString kStandardInputName = QStringLiteral("standard input");
const QString kStandardOutputName = QStringLiteral("standard output");
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

bool isDash(const QString& argument) {
    return argument == QStringLiteral("-");
}

// A QFile on one of the process's standard streams, left open when the
// QFile goes. Unbuffered: every write reaches the stream as it is made.
std::unique_ptr<QFile> standardStream(int descriptor, QIODevice::OpenMode mode) {
    auto file = std::make_unique<QFile>();
    (void)file->open(descriptor, mode | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
    return file;
}

#if defined(Q_OS_UNIX)
// What a path leads to, following links, as the system sees it.
std::optional<struct stat> statusOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return std::nullopt;
    return status;
}
#endif

// The path leads to the very file, pipe or terminal standard output is.
bool isStandardOutputPath([[maybe_unused]] const QString& path) {
#if defined(Q_OS_UNIX)
    struct stat output {};
    const auto status = statusOf(path);
    return status && ::fstat(kStandardOutput, &output) == 0 && status->st_dev == output.st_dev &&
           status->st_ino == output.st_ino;
#else
    return false;
#endif
}

// The path leads to something other than a regular file or a folder.
bool isDevicePath([[maybe_unused]] const QString& path) {
#if defined(Q_OS_UNIX)
    const auto status = statusOf(path);
    return status && !S_ISREG(status->st_mode) && !S_ISDIR(status->st_mode);
#else
    return false;
#endif
}

}  // namespace

void prepareProcess() {
#if defined(SIGXFSZ)
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void printLine(std::FILE* stream, const QString& text) {
#if defined(_WIN32)
    if (writeConsoleLine(stream, text)) return;
#endif
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
}

void printError(const QString& text) {
    printLine(stderr, QStringLiteral("%1: %2").arg(QLatin1String(kProgramName), text));
}

int usageError(const QString& problem) {
    printError(problem);
    printLine(
        stderr,
        QStringLiteral("Try '%1 --help' for more information.").arg(QLatin1String(kProgramName)));
    return kExitUsage;
}

Progress progressReporter(bool shown) {
    if (!shown) return {};
    return [lastPercent = -1](std::uint64_t done, std::uint64_t total) mutable {
        if (total == 0) return;
        const int percent = static_cast<int>(std::min<std::uint64_t>(100, done * 100 / total));
        if (percent == lastPercent) return;
        lastPercent = percent;
        std::fprintf(stderr, "progress: %d%%\n", percent);
        std::fflush(stderr);
    };
}

void Messages::success(const QString& text) const {
    if (quiet_) return;
    printLine(dataOnStandardOutput_ ? stderr : stdout, text);
}

InputArgument::InputArgument(const QString& argument)
    : standardInput_(isDash(argument) ? standardStream(kStandardInput, QIODevice::ReadOnly)
                                      : nullptr),
      source_(standardInput_ ? InputSource::device(*standardInput_, kStandardInputName)
                             : InputSource::file(argument)) {}

OutputArgument::OutputArgument(const QString& argument)
    : argument_(argument),
      standardOutput_(isDash(argument) || isStandardOutputPath(argument)),
      device_(!standardOutput_ && isDevicePath(argument)) {}

std::optional<RunResult> OutputArgument::open([[maybe_unused]] Operation operation) {
    if (standardOutput_) {
        file_ = standardStream(kStandardOutput, QIODevice::WriteOnly);
        target_ = OutputTarget::device(
            *file_, isDash(argument_) ? kStandardOutputName : QDir::toNativeSeparators(argument_));
        return std::nullopt;
    }
    // Devices and named pipes as well: the run writes those in place.
    target_ = OutputTarget::file(argument_);
    return std::nullopt;
}

}  // namespace numbrook::cli
