#include <algorithm>
#include <limits>

#include "numbrook/core.h"
#include "numbrook/integer_text.h"

namespace numbrook {

GenerateSettings readGenerateSettings(const GenerateTexts& texts) {
    GenerateSettings settings;
    settings.start = texts.start;
    settings.mode = texts.mode;
    settings.count = ReadEditInteger(texts.count);
    settings.copies = std::max(1, ReadEditInteger(texts.copies));
    settings.columns = std::max(1, ReadEditInteger(texts.columns));
    settings.shuffle = texts.shuffle;
    std::int64_t step = ReadEditInteger(texts.step);
    if (!texts.increasing) step = -step;
    // A negated minimum does not fit; stepping by one less cannot be told
    // apart in any run that fits in memory or on a disk.
    settings.step = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(step, std::numeric_limits<std::int32_t>::min() + 1,
                                 std::numeric_limits<std::int32_t>::max()));
    return settings;
}

std::optional<std::size_t> findRejectedCharacter(std::string_view body, Mode mode) {
    const std::string_view allowed = mode == Mode::Imei ? "0123456789" : "0123456789ABCDEF";
    const std::size_t position = body.find_first_not_of(allowed);
    if (position == std::string_view::npos) return std::nullopt;
    return position;
}

}  // namespace numbrook
