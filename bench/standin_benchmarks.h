#pragma once
// The stand-in host driving virtual time: a day, a month and a year, each run as a session script
// with a track playing all along, measured together as one benchmark whose counters the ratio
// table reads.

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

inline constexpr std::string_view standin_benchmark = "standin/virtual_time";

// Host seconds per wall second of a span, its start and quit left out: "day_host_s_per_s".
inline std::string span_rate_counter(const standin_span& span) {
    return std::string(span.name) + "_host_s_per_s";
}
// Host seconds per wall second between two spans, from the difference of their runs:
// "day_to_month_host_s_per_s". Start and quit cancel out.
inline std::string marginal_rate_counter(const standin_span& from, const standin_span& to) {
    return std::string(from.name) + "_to_" + std::string(to.name) + "_host_s_per_s";
}
inline constexpr std::string_view longest_span_wall_seconds = "year_wall_s";
inline constexpr std::string_view longest_span_cpu_seconds = "year_cpu_s";
// The CPU seconds of the year without those of start and quit: what its seconds cost.
inline constexpr std::string_view longest_span_own_cpu_seconds = "year_span_cpu_s";

}  // namespace tallyscope::bench
