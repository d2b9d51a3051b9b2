/*
 * Holds the table of hostile texts and looks one up by name.
 */
#include "numbrook/testing/hostile_texts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace numbrook::testing_support {

std::span<const HostileText> hostileTexts() {
    // The table is built once on the first call and kept for the program's life, so the span and
    // references handed out stay valid. SurrogatePairs holds 3000 emoji of two UTF-16 units each,
    // 6000 units in all. AboveInt32 is 2147483647 + 1 and BelowInt32 is -2147483648 - 1.
    static const HostileText texts[] = {
        {"FullWidthDigits", QStringLiteral("１２")},
        {"FullWidthTacFac", QStringLiteral("３５６９３８０３")},
        {"FullWidthMinus", QStringLiteral("－５")},
        {"Chinese", QStringLiteral("四九〇一五四二〇三二三七五一")},
        {"ControlCharacters", QStringLiteral("\x01\x02\t\x1b[31m\x7f\r\n")},
        {"ControlCharactersWithNul",
         QStringLiteral("1\t2\r3\n4") + QChar(0) + QChar(0x1b) + QChar(0x7f)},
        {"TenThousandDigits", QString(10000, u'7')},
        {"TenThousandChinese", QString(10000, u'号')},
        {"TenThousandMixed", QString(5000, u'中') + QString(5000, u'7')},
        {"SurrogatePairs", QString(3000, u'x').replace(u'x', QStringLiteral("\U0001F600"))},
        {"Minus", QStringLiteral("-")},
        {"AboveInt32", QStringLiteral("2147483648")},
        {"BelowInt32", QStringLiteral("-2147483649")},
    };
    return texts;
}

const HostileText& hostileText(std::string_view name) {
    const auto texts = hostileTexts();
    // Linear search, so the first row with that name wins.
    const auto it = std::find_if(texts.begin(), texts.end(),
                                 [&](const HostileText& h) { return name == h.name; });
    if (it == texts.end()) {
        // name is a string_view and may have no terminating null, so its length bounds the print.
        std::fprintf(stderr, "no hostile text named %.*s\n", static_cast<int>(name.size()),
                     name.data());
        std::abort();
    }
    return *it;
}

}  // namespace numbrook::testing_support
