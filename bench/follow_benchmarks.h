#pragma once
// The follower's cost, as bench/follow_cost.sh measures it beside a playing mpv: its share of one
// core over windows of a few seconds, and its peak resident memory.

#include <string_view>

namespace tallyscope::bench {

inline constexpr std::string_view follow_idle_benchmark = "follow/idle";
inline constexpr std::string_view core_share_percent = "core_share_percent";

}  // namespace tallyscope::bench
