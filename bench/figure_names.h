#pragma once
// The names under which several benchmarks keep the same kind of figure, for the table to read.

#include <string_view>

namespace tallyscope::bench {

inline constexpr std::string_view cpu_seconds = "cpu_s";             // user and system
inline constexpr std::string_view wall_seconds = "wall_s";           // on the wall clock
inline constexpr std::string_view peak_resident_mb = "peak_rss_mb";  // of 10^6 bytes, the most

}  // namespace tallyscope::bench
