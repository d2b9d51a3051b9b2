#pragma once

#include <QFile>
#include <QSaveFile>
#include <memory>

#include "numbrook/core.h"

namespace numbrook::detail {

// One run's use of an output target: a file through a temporary file that
// is committed only at the end, a device as it is.
class OutputSession {
public:
    explicit OutputSession(OutputTarget& target) : target_(target) {}

    // Opens the output; on failure, the result to report.
    [[nodiscard]] std::optional<RunResult> open(Operation operation);
    QIODevice& device() {
        if (file_) return *file_;
        if (direct_) return *direct_;
        return *target_.device();
    }
    const std::function<void(std::string_view)>& observer() const { return target_.observer(); }

    // Makes what was written the output; false when that fails.
    [[nodiscard]] bool commit();
    // Drops what was written; an earlier file stays as it was.
    void cancel();
    // The failure of the last write, open or commit, in the system's words.
    QString errorString() const;

    [[nodiscard]] RunResult writeFailure(Operation operation) const;

private:
    OutputTarget& target_;
    std::unique_ptr<QSaveFile> file_;
    // A path that names a device or a pipe is written as it is: there is no
    // file to replace, and renaming over it would put a plain file in its
    // place.
    std::unique_ptr<QFile> direct_;
};

// The name of a file as messages show it.
QString displayName(const QString& path);

}  // namespace numbrook::detail
