#pragma once

#include <cstdint>
#include <string_view>

namespace tallyscope {

// Reads a decimal number as strtol with base 10 does, but always in the signed 32-bit range,
// whatever the platform's long: leading white space, one optional sign, digits up to the first
// other character. No digits gives 0; a value beyond the range gives its nearest end.
std::int32_t text_to_number(std::string_view text) noexcept;

}  // namespace tallyscope
