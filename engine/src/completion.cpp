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
    // The completed blocks are large already: each is handed to the writer
    // as it is, and the next one is made in the other sink meanwhile.
    detail::ByteSink sinks[2];
    int filling = 0;
    detail::OutputBuffer out(session.device(), 0, session.observer());
    qint64 done = 0;
    while (out.ok()) {
        const qint64 got = in.read(block.data(), kReadBlockSize);
        if (got < 0) {
            out.discard();
            session.cancel();
            RunResult failure;
            failure.operation = Operation::Completion;
            failure.status = RunStatus::ReadFailed;
            failure.file = input.name();
            failure.reason = in.errorString();
            return failure;
        }
        if (got == 0) break;
        completer.feed(std::string_view(block.data(), static_cast<std::size_t>(got)),
                       sinks[filling]);
        out.handOver(sinks[filling].view());
        // The other sink's bytes were written before this hand-over returned.
        filling ^= 1;
        sinks[filling].clear();
        done += got;
        if (progress) progress(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total));
    }
    completer.finish(sinks[filling]);
    out.handOver(sinks[filling].view());
    // Closed before the commit: on Windows a file still open cannot be replaced.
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
