#pragma once

#include <QByteArray>
#include <QString>

namespace numbrook::testing_support {

// The whole content of a file, or "<missing>" when it cannot be read, so a
// comparison with the expected bytes fails with a readable difference.
QByteArray readAll(const QString& path);

// Creates or replaces a file with `bytes`; a failure fails the test.
void writeFile(const QString& path, const QByteArray& bytes);

}  // namespace numbrook::testing_support
