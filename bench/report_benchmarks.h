#pragma once
// The names under which each report is measured, with every counter at one of two values.

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace tallyscope::bench {

inline constexpr std::array<std::uint32_t, 2> report_counter_values{
    0, std::numeric_limits<std::uint32_t>::max()};

// The counter of console bytes each report wrote.
inline constexpr std::string_view console_bytes = "console_bytes";

// "report/session_times/at_4294967295" for report 0 with every counter at 4294967295.
std::string report_benchmark_name(std::uint32_t index, std::uint32_t counter_value);

}  // namespace tallyscope::bench
