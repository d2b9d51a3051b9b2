#pragma once

#include <QString>
#include <ostream>
#include <span>
#include <string_view>

namespace numbrook::testing_support {

// Texts a user may type or paste into any box of the windows or give to any
// option of the driver: full-width and Chinese forms, control characters,
// very long texts, surrogate pairs, signs, and numbers just past the 32-bit
// limits. Each has a name for the test rows.
struct HostileText {
    const char* name;
    QString text;
};

std::span<const HostileText> hostileTexts();

// The text of that name. A name that is not in the table ends the test
// program, so a misspelt row cannot quietly test nothing.
const HostileText& hostileText(std::string_view name);

inline void PrintTo(const HostileText& hostile, std::ostream* os) {
    *os << hostile.name;
}

}  // namespace numbrook::testing_support
