#pragma once
// The module's reports as JSON, read from the console lines that they print: one object per
// report under its heading, keyed by the report's own labels. A count is an integer, a decimal a
// number, true and false are booleans. A value with more to it than a number becomes an object
// holding its text and what it says in numbers: `seconds` for a duration, `value` for a number
// before further words or a unit, `percent` (or `percents`, for several) for shares. nan and inf
// are null, with their text kept in an object beside them. A group of lines under a
// "---- NAME ----" heading is an object of its own.

#include <string>
#include <vector>

namespace tallyscope::standin {

struct printed_report {
    // The menu's name of the report, for a report that printed no heading.
    std::string name;
    std::vector<std::string> lines;
};

std::string reports_as_json(const std::vector<printed_report>& reports);

}  // namespace tallyscope::standin
