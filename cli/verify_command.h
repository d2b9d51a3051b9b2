// numbrook-cli verify: whole lists checked for wrong check characters and
// numbers that occur twice.
#pragma once

#include <QStringList>

namespace numbrook::cli {

// `arguments` as the program received them: the program, "verify", then
// the command's options and files. Returns the exit status.
[[nodiscard]] int runVerify(const QStringList& arguments);

}  // namespace numbrook::cli
