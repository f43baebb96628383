#pragma once
// The module's nine reports, as its menu names them below Help, in the order the menu shows them,
// and the short names the command line takes for them ("Total times" as total-times).

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tallyscope::standin {

inline constexpr std::string_view report_menu = "Tallyscope to console/";
inline constexpr std::array<std::string_view, 9> module_reports = {
    "Session times",  "Total times",    "Session events", "Total events", "Session averages",
    "Total averages", "Session codecs", "Total codecs",   "Status",
};

// "total-times" for "Total times".
std::string report_short_name(std::string_view menu_name);
std::vector<std::string> report_short_names();
// The report that `name` names: its menu name or its short name, in any letter case; nothing
// when it names none.
const std::string_view* report_named(std::string_view name);
// "Session times, Total times, ...", for a message about a name that names none.
std::string known_reports();

}  // namespace tallyscope::standin
