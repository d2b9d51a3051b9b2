#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace numbrook::codepage {

// The windows hand their texts to the number rules as bytes in the Chinese
// code page, because those rules count and compare bytes: GB18030 on Linux,
// the system's ANSI code page on Windows (GBK on a Chinese Windows). This is
// the one place where that choice is made.

// A window text as code-page bytes. A character the code page cannot hold
// becomes that code page's replacement byte, never a silent Latin-1 byte.
[[nodiscard]] std::string fromUnicode(QStringView text);
// Code-page bytes as a window text.
[[nodiscard]] QString toUnicode(std::string_view bytes);

// The name of the code page in use, for messages and documentation.
[[nodiscard]] QString name();

}  // namespace numbrook::codepage
