#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace numbrook::testing_support {

// The whole content of a file, or "<missing>" when it cannot be read, so a
// comparison with the expected bytes fails with a readable difference.
QByteArray readAll(const QString& path);

// Creates or replaces a file with `bytes`; false when that fails.
[[nodiscard]] bool writeAll(const QString& path, const QByteArray& bytes);

// Every file and folder below `root` with its bytes ("<folder>" for folders,
// "<unreadable>" for files that cannot be read): two snapshots compare equal
// only when nothing below the root was added, removed or changed.
using Snapshot = QMap<QString, QByteArray>;
Snapshot snapshot(const QString& root);

// Whether `reason` is the system's reason for a failed open: the C library's
// `posixWords` where Qt reports those; on Windows the system's own words, in
// its language, of which a test can only ask that they are there.
[[nodiscard]] bool isSystemReason(const QString& reason, const char* posixWords);

}  // namespace numbrook::testing_support
