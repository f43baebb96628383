#pragma once
// text_to_number must read every text as the C library's strtol with base 10 does, brought into
// the signed 32-bit range (where long is wider) by taking the nearest end.

#include <string>
#include <string_view>

namespace tallyscope::reliability {

// Empty when text_to_number agrees with strtol on `text`, else both answers.
std::string check_text_to_number(std::string_view text);

}  // namespace tallyscope::reliability
