/*
 * File helpers for tests: whole-file reads and writes, and a recursive picture of a folder tree
 * for comparing before and after.
 */
#include "numbrook/testing/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace numbrook::testing_support {

QByteArray readAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as the marker text, so it never equals an expected empty
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // WriteOnly truncates an existing file. Success needs every byte written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Maps each path below root, relative to root and including hidden and system entries, to its
// bytes. Folders and unreadable files map to a marker instead.
Snapshot snapshot(const QString& root) {
    Snapshot entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray content = QByteArrayLiteral("<folder>");
        if (!info.isDir()) {
            QFile file(path);
            content =
                file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<unreadable>");
        }
        entries.insert(QDir(root).relativeFilePath(path), content);
    }
    return entries;
}

// On Windows any non-empty reason passes. Elsewhere the reason must equal posixWords exactly.
bool isSystemReason(const QString& reason, const char* posixWords) {
#ifdef Q_OS_WIN
    Q_UNUSED(posixWords);
    return !reason.isEmpty();
#else
    return reason == QLatin1String(posixWords);
#endif
}

}  // namespace numbrook::testing_support
