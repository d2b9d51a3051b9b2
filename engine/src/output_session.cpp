#include "output_session.h"

#include <QDir>
#include <QFile>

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
    if (device_ != nullptr) return std::nullopt;
    if (!file_->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        RunResult failure;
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
    if (file_ && device_ == file_.get()) file_->close();
}

namespace detail {

QString displayName(const QString& path) {
    return QDir::toNativeSeparators(path);
}

std::optional<RunResult> OutputSession::open(Operation operation) {
    if (target_.device() != nullptr) return std::nullopt;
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
    if (file_) return file_->commit();
    auto* file = qobject_cast<QFileDevice*>(target_.device());
    return file == nullptr || file->flush();
}

void OutputSession::cancel() {
    if (file_) file_->cancelWriting();
}

QString OutputSession::errorString() const {
    return file_ ? file_->errorString() : target_.device()->errorString();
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
