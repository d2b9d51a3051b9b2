#include <QIODevice>
#include <algorithm>
#include <string>

#include "line_completer.h"
#include "numbrook/core.h"
#include "output_buffer.h"
#include "output_session.h"

namespace numbrook {
namespace {

constexpr qint64 kReadBlockSize = qint64{1} << 20;

}  // namespace

RunResult complete(InputSource& input, OutputTarget& output, Mode mode, const Progress& progress) {
    if (auto failure = input.open()) return *failure;
    QIODevice& in = *input.device();
    detail::OutputSession session(output);
    if (auto failure = session.open(Operation::Completion)) return *failure;

    detail::LineCompleter completer(mode);
    // A pipe has no size; its progress is then not known.
    const qint64 total = in.isSequential() ? 0 : std::max<qint64>(in.size(), 0);
    std::string block(static_cast<std::size_t>(kReadBlockSize), '\0');
    detail::ByteSink completed;
    // The completed blocks are large already: each goes straight to the file.
    detail::OutputBuffer out(session.device(), 0, session.observer());
    qint64 done = 0;
    while (out.ok()) {
        const qint64 got = in.read(block.data(), kReadBlockSize);
        if (got < 0) {
            session.cancel();
            RunResult failure;
            failure.operation = Operation::Completion;
            failure.status = RunStatus::ReadFailed;
            failure.file = input.name();
            failure.reason = in.errorString();
            return failure;
        }
        if (got == 0) break;
        completer.feed(std::string_view(block.data(), static_cast<std::size_t>(got)), completed);
        out.append(completed.view());
        completed.clear();
        done += got;
        if (progress) progress(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total));
    }
    completer.finish(completed);
    out.append(completed.view());
    input.close();

    if (!out.flush() || !session.commit()) {
        RunResult failure = session.writeFailure(Operation::Completion);
        session.cancel();
        return failure;
    }
    RunResult result;
    result.operation = Operation::Completion;
    result.written = completer.lines();
    result.file = output.name();
    return result;
}

}  // namespace numbrook
