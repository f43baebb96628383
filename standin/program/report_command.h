#pragma once
// `standin report [--format text|json] [NAME]...`: a look at the profile's totals. The module is
// started on the profile's store, writes the named reports (all nine when none is named) and is
// quit again; nothing is saved, so the store stays exactly as it was. The module itself still
// counts the look as a session in its memory, as it counts every start. While a follower holds the
// profile, the follower's module writes them instead, as they stand at that moment.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command_parser.h"
#include "host_output.h"
#include "host_session.h"
#include "report_json.h"

namespace tallyscope::standin {

// What `report` was asked: the menu names of the reports, in the order given, and the format.
struct report_request {
    std::vector<std::string> names;
    bool as_json = false;
};

// The request of what the parser read after `report`; nothing, and `output` told why, when a
// name names no report.
std::optional<report_request> read_report_request(const command_arguments& arguments,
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
