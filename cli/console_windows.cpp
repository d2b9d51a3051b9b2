/*
 * Writes a line to a Windows console as UTF-16 through WriteConsoleW, so characters outside the
 * console code page still show; a redirected stream is left to the caller, which writes bytes.
 */
#include <io.h>
#include <windows.h>

#include <algorithm>

#include "console.h"

namespace numbrook::cli {

bool writeConsoleLine(std::FILE* stream, const QString& text) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
    // Bytes written earlier through the C runtime come first.
    std::fflush(stream);
    const QString line = text + QLatin1Char('\n');
    const auto* data = reinterpret_cast<const wchar_t*>(line.utf16());
    qsizetype left = line.size();
    while (left > 0) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<qsizetype>(left, 8192));
        // At most 8192 UTF-16 units go out per call; a failed or empty write ends the loop, and
        // the result stays true because the stream is a console.
        if (!WriteConsoleW(handle, data, chunk, &written, nullptr) || written == 0) break;
        data += written;
        left -= written;
    }
    return true;
}

}  // namespace numbrook::cli
