/*
 * Opens inputs and outputs and runs the block writer behind OutputBuffer. InputSource and
 * OutputTarget either hold a path to open or wrap a device the caller already opened, which they
 * then leave open. BlockWriter::State holds at most one pending block, written by a thread started
 * on first use, or in the caller's thread when threading is off or no thread can be had; any
 * failure latches in one atomic flag. OutputSession writes a path through QSaveFile, or in place
 * for an existing special file, and commit or cancel settles the result.
 */
#include "output_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#if defined(__linux__)
#include <fcntl.h>
#endif

#include "output_buffer.h"

namespace numbrook {

OutputTarget OutputTarget::file(const QString& path) {
    return OutputTarget(path, detail::displayName(path), nullptr);
}

OutputTarget OutputTarget::device(QIODevice& device, const QString& name) {
    return OutputTarget(QString(), name, &device);
}

InputSource::InputSource(std::unique_ptr<QFile> file, QString name, QIODevice* device)
    : file_(std::move(file)), name_(std::move(name)), device_(device) {}

InputSource InputSource::file(const QString& path) {
    return InputSource(std::make_unique<QFile>(path), detail::displayName(path), nullptr);
}

InputSource InputSource::device(QIODevice& device, const QString& name) {
    return InputSource(nullptr, name, &device);
}

InputSource::InputSource(InputSource&&) noexcept = default;
InputSource& InputSource::operator=(InputSource&&) noexcept = default;
InputSource::~InputSource() = default;

std::optional<RunResult> InputSource::open() {
    // A caller's device is used as is; only a path is opened here.
    if (device_ != nullptr) return std::nullopt;
    if (!file_->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        RunResult failure;
        // The failure is always tagged as a completion run, whatever operation reads the input.
        failure.operation = Operation::Completion;
        failure.status = RunStatus::ReadFailed;
        failure.file = name_;
        failure.reason = file_->errorString();
        return failure;
    }
    device_ = file_.get();
    return std::nullopt;
}

void InputSource::close() {
    // Closes only the file this source opened; a caller's device stays open.
    if (file_ && device_ == file_.get()) file_->close();
}

namespace detail {
namespace {

// Process-wide switch read on each submit; by default blocks go to a second thread.
std::atomic<bool> gWriterThread{true};

// How far behind the newest block the writer waits for the disk: enough to
// keep the disk busy, little enough that the final sync is short and the
// run's dirty pages stay few.
constexpr qint64 kWritebackLag = qint64{16} << 20;

}  // namespace

void setWriterThreadEnabled(bool enabled) {
    gWriterThread.store(enabled);
}

bool writerThreadEnabled() {
    return gWriterThread.load();
}

struct BlockWriter::State {
    State(QIODevice& d, Observer o) : device(d), observer(std::move(o)) {
#if defined(__linux__)
        auto* file = qobject_cast<QFileDevice*>(&device);
        if (file && file->handle() >= 0) fd = file->handle();
#endif
    }

    // Writes one block whole, retrying a short write for the rest: the
    // retry is what reports the system's reason (a file-size limit, a full
    // disk) when the first write got only part of the way.
    void write(const char* data, std::size_t size) {
        while (size > 0) {
            const qint64 written = device.write(data, static_cast<qint64>(size));
            // Zero or a negative count ends the block and latches the failure; the rest of the
            // block is not written.
            if (written <= 0) {
                failed.store(true);
                return;
            }
            data += written;
            size -= static_cast<std::size_t>(written);
            startWriteback(written);
        }
    }

    void startWriteback(qint64 size) {
#if defined(__linux__)
        if (fd >= 0) {
            // Starts writeback of just the bytes written, without waiting for it.
            sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
            // Only the writer thread may wait for the disk; the run's own
            // thread goes on.
            if (threaded && offset + size - waited > 2 * kWritebackLag) {
                // Example: with waited at 0, reaching 33 MiB, more than 32, waits for 0 to 17 MiB,
                // leaving 16 MiB in flight; waited then moves to 17 MiB.
                const qint64 upTo = offset + size - kWritebackLag;
                sync_file_range(fd, waited, upTo - waited,
                                SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                    SYNC_FILE_RANGE_WAIT_AFTER);
                waited = upTo;
            }
        }
#endif
        offset += size;
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            // stopping is acted on only when nothing is pending, so a pending block is always
            // written before the thread returns.
            changed.wait(lock, [this] { return pending || stopping; });
            if (!pending) return;
            const char* data = jobData;
            const std::size_t size = jobSize;
            // The lock is released while writing, so a submit can run its checks and wait on
            // changed meanwhile.
            lock.unlock();
            write(data, size);
            lock.lock();
            // Clearing pending under the lock and notifying wakes a submit or wait blocked in
            // waitIdle.
            pending = false;
            changed.notify_all();
        }
    }

    void waitIdle(std::unique_lock<std::mutex>& lock) {
        changed.wait(lock, [this] { return !pending; });
    }

    QIODevice& device;
    Observer observer;
    int fd = -1;
    qint64 offset = 0;
    qint64 waited = 0;
    // Lets the writer thread alone wait for the disk in startWriteback.
    bool threaded = false;  // set before the thread starts
    bool noThread = false;  // the thread could not be started
    // Nothing clears it once set; BlockWriter::ok reads it without the mutex.
    std::atomic<bool> failed{false};

    std::mutex mutex;
    std::condition_variable changed;
    const char* jobData = nullptr;
    std::size_t jobSize = 0;
    bool pending = false;
    bool stopping = false;
    std::thread thread;
};

BlockWriter::BlockWriter(QIODevice& device, Observer observer)
    : state_(std::make_unique<State>(device, std::move(observer))), failed_(&state_->failed) {}

BlockWriter::~BlockWriter() {
    // Without a thread there is nothing to stop; otherwise the thread finishes any pending block,
    // then returns, and join waits for that.
    if (!state_->thread.joinable()) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_all();
    state_->thread.join();
}

bool BlockWriter::submit(const char* data, std::size_t size) {
    State& s = *state_;
    // After a failure every block is dropped, observer call included.
    if (s.failed.load()) return false;
    if (size == 0) return true;
    // The observer sees each block in the caller's thread before its write, so it sees blocks
    // whose write later fails.
    if (s.observer) s.observer(std::string_view(data, size));
    // Synchronous only while the switch is off and no thread was ever started; once started, the
    // thread serves every later block even if the switch is turned off.
    if (!writerThreadEnabled() && !s.thread.joinable()) {
        s.write(data, size);
        return !s.failed.load();
    }
    std::unique_lock lock(s.mutex);
    // The first threaded submit starts the thread; threaded is set under the lock before it
    // starts, so run sees it.
    if (!s.thread.joinable() && !s.noThread) {
        s.threaded = true;
        try {
            s.thread = std::thread([&s] { s.run(); });
        } catch (const std::system_error&) {
            // No thread to be had (a process limit): write in turn.
            s.threaded = false;
            s.noThread = true;
        }
    }
    if (s.noThread) {
        lock.unlock();
        s.write(data, size);
        return !s.failed.load();
    }
    // Waits for the previous block, so at most one is in flight; that is what lets OutputBuffer
    // refill the other of its two blocks.
    s.waitIdle(lock);
    if (s.failed.load()) return false;
    s.jobData = data;
    s.jobSize = size;
    s.pending = true;
    lock.unlock();
    s.changed.notify_all();
    // True means accepted, not written: a failure of this block shows in the next submit or wait.
    return true;
}

bool BlockWriter::wait() {
    State& s = *state_;
    // With no thread every write already finished inside submit.
    if (s.thread.joinable()) {
        std::unique_lock lock(s.mutex);
        s.waitIdle(lock);
    }
    return !s.failed.load();
}

QString displayName(const QString& path) {
    return QDir::toNativeSeparators(path);
}

std::optional<RunResult> OutputSession::open(Operation operation) {
    if (target_.device() != nullptr) return std::nullopt;
    const QFileInfo existing(target_.path());
    // An existing path that is neither file nor directory, such as a device node or named pipe, is
    // opened and written in place rather than through a QSaveFile.
    if (existing.exists() && !existing.isFile() && !existing.isDir()) {
        direct_ = std::make_unique<QFile>(target_.path());
        if (!direct_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            // The failure is built before reset because errorString reads direct_; after the reset
            // it would fall through to the target's device, which a path target lacks.
            RunResult failure = writeFailure(operation);
            direct_.reset();
            return failure;
        }
        return std::nullopt;
    }
    // The output goes to a temporary file renamed over the target at the
    // end, so the input itself may be chosen as the output.
    file_ = std::make_unique<QSaveFile>(target_.path());
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        RunResult failure = writeFailure(operation);
        file_.reset();
        return failure;
    }
    return std::nullopt;
}

bool OutputSession::commit() {
    // QSaveFile::commit renames the temporary file over the target and is false when writing or
    // renaming failed.
    if (file_) return file_->commit();
    if (direct_) {
        direct_->close();
        return direct_->error() == QFileDevice::NoError;
    }
    // A caller's device is flushed only when it is a file device; any other device counts as
    // committed.
    auto* file = qobject_cast<QFileDevice*>(target_.device());
    return file == nullptr || file->flush();
}

void OutputSession::cancel() {
    // Only the temporary file can be abandoned; a direct file or caller's device keeps what was
    // written.
    if (file_) file_->cancelWriting();
}

QString OutputSession::errorString() const {
    if (file_) return file_->errorString();
    if (direct_) return direct_->errorString();
    return target_.device()->errorString();
}

RunResult OutputSession::writeFailure(Operation operation) const {
    RunResult failure;
    failure.operation = operation;
    failure.status = RunStatus::WriteFailed;
    failure.file = target_.name();
    failure.reason = errorString();
    return failure;
}

}  // namespace detail
}  // namespace numbrook
