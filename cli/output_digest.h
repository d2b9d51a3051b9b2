// The MD5 digest of a list the driver writes, for `--md5`: computed with the
// Md5 library on the bytes as they are written (the list is never read
// back), and written beside the list once the list is committed.
#pragma once

#include <QString>
#include <memory>

#include "numbrook/core.h"

namespace numbrook::cli {

class OutputDigest {
public:
    // Observes every byte written to `output` when `wanted`; does nothing
    // otherwise. The digest must outlive the run.
    OutputDigest(OutputTarget& output, bool wanted);
    ~OutputDigest();
    OutputDigest(const OutputDigest&) = delete;
    OutputDigest& operator=(const OutputDigest&) = delete;

    // After the run: when wanted and the list was committed, writes
    // FILE.md5 and returns `status`, or reports the failure and returns
    // kExitProblem (the list stays). Otherwise returns `status` unchanged.
    [[nodiscard]] int finish(bool committed, int status);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The md5sum line for a digest and a file name: "<32 hex>  <name>\n", or
// with the name's backslashes, line feeds and carriage returns escaped and
// a backslash in front, as md5sum writes such names.
[[nodiscard]] QByteArray md5sumLine(const unsigned char (&digest)[16], const QByteArray& name);

}  // namespace numbrook::cli
