#pragma once
// `standin report [--format text|json] [NAME]...`: a look at the profile's totals. The module is
// started on the profile's store, writes the named reports (all nine when none is named) and is
// quit again; nothing is saved, so the store stays exactly as it was. The module itself still
// counts the look as a session in its memory, as it counts every start. While a follower holds the
// profile, the follower's module writes them instead, as they stand at that moment.

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "host.h"
#include "host_output.h"
#include "report_json.h"

namespace tallyscope::standin {

inline constexpr const char* report_usage = "[--format text|json] [NAME]...";
inline constexpr const char* report_help =
    "Writes the named reports of the module (all nine when none is named; a NAME such as "
    "\"Total times\" or total-times, in any letter case) from the profile's store, and leaves "
    "the store exactly as it was: nothing is saved. The module still counts the look as a session "
    "in memory, so the session reports show one. While standin follow holds the profile, the "
    "follower's module writes them, as they stand. --format json writes one JSON object per report "
    "under its heading, keyed by its labels: counts as integers, decimals as numbers, durations "
    "as seconds beside their text, nan and inf as null with their text kept.";

// What `report` was asked: the menu names of the reports, in the order given, and the format.
struct report_request {
    std::vector<std::string> names;
    bool as_json = false;
};

// The request of the words after `report`; nothing, and `output` told why, for a usage error.
std::optional<report_request> read_report_request(std::span<const std::string> words,
                                                  host_output& output);

// Runs the reports in a module started on the profile of `options` and writes them. Returns the
// exit status: 0; 1 when the module could not be loaded or a report could not be run.
int show_reports(const host_options& options, const report_request& request, host_output& output,
                 std::ostream& out);

// Writes reports that were printed elsewhere, as show_reports writes them: their lines to the
// console, or as JSON to `out`.
void write_reports(const report_request& request, const std::vector<printed_report>& printed,
                   host_output& output, std::ostream& out);

}  // namespace tallyscope::standin
