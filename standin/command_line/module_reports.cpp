/*
 * Finds a report by a typed name, reducing both the name and the entries of module_reports to one
 * short form, and lists the known names.
 */
#include "module_reports.h"

#include <algorithm>

#include "text_conversions.h"

namespace tallyscope::standin {

std::string report_short_name(std::string_view menu_name) {
    std::string name = lower_case(menu_name);
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}

std::vector<std::string> report_short_names() {
    std::vector<std::string> names;
    for (const auto report : module_reports) names.push_back(report_short_name(report));
    return names;
}

const std::string_view* report_named(std::string_view name) {
    // A short name comes through the same step unchanged, so "Total times" and "total-times" both
    // become "total-times". The pointer returned goes into module_reports itself.
    const std::string wanted = report_short_name(name);
    const auto found = std::find_if(module_reports.begin(), module_reports.end(), [&](auto report) {
        return report_short_name(report) == wanted;
    });
    return found == module_reports.end() ? nullptr : &*found;
}

std::string known_reports() {
    std::string known;
    for (const auto each : module_reports) known += (known.empty() ? "" : ", ") + std::string(each);
    return known;
}

}  // namespace tallyscope::standin
