/*
 * Scoped helpers that put the test process into a fault and take it out again: a lower file size
 * limit, a folder that cannot be written, and a changed current directory. Each constructor
 * records what it changed and whether that worked, and each destructor undoes it, so a test can
 * hold a fault for the length of one block. Outside Linux the first two change nothing.
 */
#include "numbrook/testing/faults.h"

#include <QDir>
#include <QFile>
#include <csignal>

#if defined(__linux__)
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace numbrook::testing_support {

// Effective user id 0. Folder permissions do not restrain such a process, so ReadOnlyFolder takes
// another path for it.
bool runningAsRoot() {
#if defined(__linux__)
    return ::geteuid() == 0;
#else
    return false;
#endif
}

#if defined(__linux__)
FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return;
    savedLimit_ = saved.rlim_cur;
    savedMaximum_ = saved.rlim_max;
    // Ignoring SIGXFSZ turns a write past the limit into a failing write instead of a signal that
    // would end the test program.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // The soft limit may not exceed the hard one, so bytes is capped at rlim_max.
    limited.rlim_cur = std::min<rlim_t>(bytes, saved.rlim_max);
    active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

// Restores both saved limits and the earlier SIGXFSZ handler.
FileSizeLimit::~FileSizeLimit() {
    const rlimit saved{savedLimit_, savedMaximum_};
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler_);
}

ReadOnlyFolder::ReadOnlyFolder(const QString& path) : path_(QFile::encodeName(path)) {
    if (!runningAsRoot()) {
        permissionBits_ = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        return;
    }
    // As root, a private mount namespace holds a read-only bind mount of the folder onto itself.
    // MS_PRIVATE keeps these mounts from reaching the rest of the system. If any step fails,
    // readOnly_ stays unset.
    if (::unshare(CLONE_NEWNS) != 0) return;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    if (::mount(path_.constData(), path_.constData(), nullptr, MS_BIND, nullptr) != 0) return;
    mounted_ = true;
    readOnly_ = ::mount(nullptr, path_.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                        nullptr) == 0;
}

// Detaches the bind mount lazily. After a permission change, the owner gets read, write and
// execute back.
ReadOnlyFolder::~ReadOnlyFolder() {
    if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
    if (permissionBits_) {
        QFile::setPermissions(QFile::decodeName(path_),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}
#else
// Elsewhere no fault can be injected this way; the tests that need one skip.
FileSizeLimit::FileSizeLimit(std::uint64_t) {}
FileSizeLimit::~FileSizeLimit() = default;
ReadOnlyFolder::ReadOnlyFolder(const QString& path) : path_(QFile::encodeName(path)) {}
ReadOnlyFolder::~ReadOnlyFolder() = default;
#endif

// entered_ tells whether the change worked. The destructor returns to the earlier folder either
// way.
CurrentFolder::CurrentFolder(const QString& folder) : previous_(QDir::currentPath()) {
    entered_ = QDir::setCurrent(folder);
}

CurrentFolder::~CurrentFolder() {
    QDir::setCurrent(previous_);
}

}  // namespace numbrook::testing_support
