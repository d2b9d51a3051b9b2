#include "driver_io.h"

#include <algorithm>

#include "console.h"

namespace numbrook::cli {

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

}  // namespace numbrook::cli
