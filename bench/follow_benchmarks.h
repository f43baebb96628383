#pragma once
// The follower's cost, as bench/follow_cost.sh measures it: beside a playing mpv, its share of one
// core over windows of a few seconds; under a flood of signals, how long `standin send` waits for
// its answer; and its peak resident memory in each.

#include <string_view>

namespace tallyscope::bench {

inline constexpr std::string_view follow_idle_benchmark = "follow/idle";
inline constexpr std::string_view core_share_percent = "core_share_percent";
inline constexpr std::string_view follow_flood_benchmark = "follow/flood";
inline constexpr std::string_view send_seconds = "send_s";
// Beside a figure's name: the most it reached ("send_s_most").
inline constexpr std::string_view most_suffix = "_most";

}  // namespace tallyscope::bench
