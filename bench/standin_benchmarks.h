#pragma once
// The stand-in host driving virtual time: each span runs as a session script, a track playing
// all along, and its cost is set apart from that of a session that lets no time pass.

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

inline constexpr std::string_view host_seconds_per_wall_second = "host_seconds_per_wall_second";
inline constexpr std::string_view gross_wall_seconds = "gross_wall_seconds";
inline constexpr std::string_view cpu_seconds = "cpu_seconds";

// "standin/virtual_day".
inline std::string standin_span_name(const standin_span& span) {
    return "standin/virtual_" + std::string(span.name);
}

}  // namespace tallyscope::bench
