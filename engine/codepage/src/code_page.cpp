#include "numbrook/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace numbrook::codepage {
namespace {

// A Qt built without ICU (the Windows release) knows no named non-Unicode
// codec. On Windows the system converter is the ANSI code page through the
// system's own tables (MultiByteToWideChar and WideCharToMultiByte with
// CP_ACP); elsewhere GB18030 must exist, which Debian's Qt (built with ICU)
// provides.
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

// An invalid converter turns every text into nothing, which would write empty
// files and blank messages: stop with the reason instead.
template <typename Converter>
void requireValid(const Converter& converter) {
    if (!converter.isValid()) {
        qFatal("the %s converter is not available in this Qt build", qUtf8Printable(name()));
    }
}

}  // namespace

std::string fromUnicode(QStringView text) {
    QStringEncoder encoder = makeEncoder();
    requireValid(encoder);
    const QByteArray bytes = encoder(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString toUnicode(std::string_view bytes) {
    QStringDecoder decoder = makeDecoder();
    requireValid(decoder);
    return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString name() {
#if defined(Q_OS_WIN)
    return QStringLiteral("ANSI code page %1").arg(GetACP());
#else
    return QStringLiteral("GB18030");
#endif
}

}  // namespace numbrook::codepage
