// numbrook-cli convert: every number of a list, or of the command line, in
// another form.
#pragma once

#include <QStringList>

namespace numbrook::cli {

// Runs `convert` with the program's arguments (the command's name second, as
// numbrook-cli was called); returns the exit status.
[[nodiscard]] int runConvert(const QStringList& arguments);

}  // namespace numbrook::cli
