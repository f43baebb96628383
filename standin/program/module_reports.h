#pragma once
// The module's nine reports, as its menu names them below Help, in the order the menu shows them.

#include <array>
#include <string_view>

namespace tallyscope::standin {

inline constexpr std::string_view report_menu = "Tallyscope to console/";
inline constexpr std::array<std::string_view, 9> module_reports = {
    "Session times",  "Total times",    "Session events", "Total events", "Session averages",
    "Total averages", "Session codecs", "Total codecs",   "Status",
};

}  // namespace tallyscope::standin
