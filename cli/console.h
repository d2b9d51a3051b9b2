// Console output on Windows, where a console shows any text written as
// UTF-16 but only the console code page's characters written as bytes.
#pragma once

#include <QString>
#include <cstdio>

namespace numbrook::cli {

#if defined(_WIN32)
// When stream is a console, writes text and a line end to it as UTF-16 and
// returns true; returns false when stream is redirected (a file or a pipe),
// which then gets bytes.
bool writeConsoleLine(std::FILE* stream, const QString& text);
#endif

}  // namespace numbrook::cli
