#include "number_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "text_to_number.h"

namespace tallyscope::reliability {

std::string check_text_to_number(std::string_view text) {
    // strtol stops at the first zero byte, as text_to_number stops at any character that is not a
    // digit; the copy gives it the terminator it needs.
    const std::string terminated(text);
    const auto wide = static_cast<std::int64_t>(std::strtol(terminated.c_str(), nullptr, 10));
    const auto expected = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        wide, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    const std::int32_t actual = text_to_number(text);
    if (actual == expected) return {};
    return "text_to_number gives " + std::to_string(actual) + " where strtol gives " +
           std::to_string(expected);
}

}  // namespace tallyscope::reliability
