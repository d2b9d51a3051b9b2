#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace numbrook::testing_support {

// Whether this process runs as root, where permission bits stop no write.
bool runningAsRoot();

// Lowers the largest file size this process may write, which fails writes
// the way a full disk does, also for root: SIGXFSZ is ignored so the write
// returns an error instead of ending the process. Undone when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return active_; }

private:
    std::uint64_t savedLimit_ = 0;
    std::uint64_t savedMaximum_ = 0;
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

// Makes a folder read-only for this process. Permission bits do not stop
// root, so root gets a read-only bind mount in a mount namespace of the
// process's own, which goes with the process.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool active() const { return permissionBits_ || readOnly_; }

private:
    QByteArray path_;
    bool permissionBits_ = false;
    bool mounted_ = false;
    bool readOnly_ = false;
};

// Makes `folder` the current folder, and the earlier one current again when
// it goes.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    bool entered() const { return entered_; }

private:
    QString previous_;
    bool entered_ = false;
};

}  // namespace numbrook::testing_support
