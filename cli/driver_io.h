// What every driver command shares: exit statuses, how texts reach the
// terminal, and how problems are reported.
#pragma once

#include <QString>
#include <cstdio>

#include "numbrook/core.h"

namespace numbrook::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitProblem = 1;
inline constexpr int kExitUsage = 2;

// The program's name at the start of every error line.
inline constexpr char kProgramName[] = "numbrook-cli";

// Writes text and a line end to stream in the terminal's encoding.
void printLine(std::FILE* stream, const QString& text);

// "numbrook-cli: text" on standard error.
void printError(const QString& text);

// Reports a usage problem with the hint to --help; returns kExitUsage.
[[nodiscard]] int usageError(const QString& problem);

// Percentages on standard error, each once; an empty Progress when not shown.
[[nodiscard]] Progress progressReporter(bool shown);

}  // namespace numbrook::cli
