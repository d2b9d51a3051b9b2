#pragma once

#include <gtest/gtest.h>

#include "numbrook/testing/files.h"

namespace numbrook::testing_support {

// Creates or replaces a file with `bytes`; a failure fails the test.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(writeAll(path, bytes)) << "cannot write " << path.toStdString();
}

}  // namespace numbrook::testing_support

// Readable QString values in GoogleTest failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
