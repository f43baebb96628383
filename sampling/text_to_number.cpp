#include "text_to_number.h"

#include <algorithm>
#include <cstddef>

namespace tallyscope {

namespace {

// isspace in the C locale, independent of the current locale.
constexpr bool is_space(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// The magnitude of the smallest negative value, one above the largest positive one. The
// magnitude is held at this bound once it gets there, which keeps every step within 64 bits and
// still tells each end of the range apart.
constexpr std::uint64_t magnitude_bound = 2147483648u;

}  // namespace

std::int32_t text_to_number(std::string_view text) noexcept {
    std::size_t at = 0;
    while (at < text.size() && is_space(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    std::uint64_t magnitude = 0;
    for (; at < text.size() && is_digit(text[at]); ++at)
        magnitude =
            std::min(magnitude * 10 + static_cast<std::uint64_t>(text[at] - '0'), magnitude_bound);
    if (magnitude == magnitude_bound) return negative ? INT32_MIN : INT32_MAX;
    const auto value = static_cast<std::int32_t>(magnitude);
    return negative ? -value : value;
}

}  // namespace tallyscope
