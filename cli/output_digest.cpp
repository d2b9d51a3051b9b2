/*
 * Computes the MD5 digest of a list while the run writes it, and stores it beside the list in
 * md5sum format. When the digest is wanted, the constructor registers an observer on the
 * OutputTarget that feeds each written chunk into an MD5 context held in a heap State. finish()
 * must come after the run, and it finalises the context and writes FILE.md5 through QSaveFile only
 * when the list was committed. Without --md5, State stays null and finish() passes the status
 * through.
 */
#include "output_digest.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstdint>

#include "driver_io.h"
#include "md5/md5.h"

namespace numbrook::cli {

struct OutputDigest::State {
    QString path;
    Md5Context context{};
};

OutputDigest::OutputDigest(OutputTarget& output, bool wanted) {
    if (!wanted) return;
    state_ = std::make_unique<State>();
    state_->path = output.path();
    MD5Init(&state_->context);
    // The observer keeps a raw pointer to State, so the OutputDigest must stay alive for every
    // write to output.
    output.observeBytes([state = state_.get()](std::string_view bytes) {
        // MD5Update takes at most 4 GiB at a time.
        while (!bytes.empty()) {
            const std::size_t piece = std::min<std::size_t>(bytes.size(), UINT32_MAX);
            MD5Update(&state->context, bytes.data(), static_cast<std::uint32_t>(piece));
            bytes.remove_prefix(piece);
        }
    });
}

OutputDigest::~OutputDigest() = default;

QByteArray md5sumLine(const unsigned char (&digest)[16], const QByteArray& name) {
    QByteArray escaped;
    bool needsEscape = false;
    for (const char c : name) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                needsEscape = true;
                break;
            case '\n':
                escaped += "\\n";
                needsEscape = true;
                break;
            case '\r':
                escaped += "\\r";
                needsEscape = true;
                break;
            default:
                escaped += c;
        }
    }
    QByteArray line;
    // A leading backslash marks an escaped name. For example, a name a\b becomes a backslash, the
    // 32 hex digits, two spaces and a\\b.
    if (needsEscape) line += '\\';
    line += QByteArray(reinterpret_cast<const char*>(digest), 16).toHex();
    line += "  ";
    line += escaped;
    line += '\n';
    return line;
}

int OutputDigest::finish(bool committed, int status) {
    if (!state_ || !committed) return status;
    unsigned char digest[16];
    MD5Final(digest, &state_->context);
    // The list's own name without its folder: `md5sum -c` run in the list's
    // folder finds it, and the two files can be moved together.
    const QByteArray line =
        md5sumLine(digest, QFile::encodeName(QFileInfo(state_->path).fileName()));
    const QString digestPath = state_->path + QStringLiteral(".md5");
    QSaveFile file(digestPath);
    // The error line names the digest's path together with QSaveFile's reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(line) != line.size() || !file.commit()) {
        printError(
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(digestPath), file.errorString()));
        // A digest left from an earlier list would no longer match.
        QFile::remove(digestPath);
        return kExitProblem;
    }
    return status;
}

}  // namespace numbrook::cli
