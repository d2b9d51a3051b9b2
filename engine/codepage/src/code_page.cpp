#include "numbrook/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace numbrook::codepage {
namespace {

// A Qt built without ICU (the Windows release) knows no named non-Unicode
// codec, and an invalid encoder turns every text into nothing. On Windows the
// system converter is the ANSI code page through the system's own tables;
// elsewhere GB18030 must exist, which Debian's Qt (built with ICU) provides.
#if defined(Q_OS_WIN)
QStringEncoder makeEncoder() {
    return QStringEncoder(QStringConverter::System);
}
QStringDecoder makeDecoder() {
    return QStringDecoder(QStringConverter::System);
}
#else
QStringEncoder makeEncoder() {
    return QStringEncoder("GB18030");
}
QStringDecoder makeDecoder() {
    return QStringDecoder("GB18030");
}
#endif

}  // namespace

std::string fromUnicode(QStringView text) {
    QStringEncoder encoder = makeEncoder();
    Q_ASSERT(encoder.isValid());
    const QByteArray bytes = encoder(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString toUnicode(std::string_view bytes) {
    QStringDecoder decoder = makeDecoder();
    Q_ASSERT(decoder.isValid());
    return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString name() {
#if defined(Q_OS_WIN)
    return QStringLiteral("ANSI code page");
#else
    return QStringLiteral("GB18030");
#endif
}

}  // namespace numbrook::codepage
