#pragma once
// The names of the player's starting commands and stop reasons, by their codes: what scripts write
// and what the listening history keeps.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallyscope::standin {

inline constexpr std::array<std::string_view, 7> starting_commands{
    "default", "play", "next", "previous", "settrack", "random", "resume"};
inline constexpr std::array<std::string_view, 4> stop_reasons{"user", "eof", "starting-another",
                                                              "shutting-down"};

// The name of `code` in `names`, or the code in digits when it has none.
template <std::size_t count>
std::string code_name(const std::array<std::string_view, count>& names, std::uint32_t code) {
    return code < count ? std::string(names[code]) : std::to_string(code);
}

}  // namespace tallyscope::standin
