#pragma once
// The stand-in host driving virtual time: a day, a month and a year of host seconds with a track
// playing all along, the names of their benchmarks and the figures the ratio table reads.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallyscope::bench {

struct standin_span {
    std::string_view name;
    std::uint64_t seconds;
};

inline constexpr std::array<standin_span, 3> standin_spans{{
    {"day", 86400},
    {"month", 30 * 86400},
    {"year", 365 * 86400},
}};

// Host seconds per processor second of the span's wait alone, in "standin/span/day".
inline std::string standin_span_benchmark(const standin_span& span) {
    return "standin/span/" + std::string(span.name);
}
inline constexpr std::string_view host_seconds_per_cpu_second = "host_s_per_cpu_s";
// The year's host seconds per processor second against the day's.
inline constexpr std::string_view standin_growth_benchmark = "standin/growth";
// The year's processor seconds per host second against the module's own work for a second.
inline constexpr std::string_view standin_year_seconds_benchmark = "standin/year_seconds";
// The whole `standin run` of a year: start, the wait, quit.
inline constexpr std::string_view standin_year_run_benchmark = "standin/year_run";

}  // namespace tallyscope::bench
