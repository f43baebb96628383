#pragma once
// `standin report [--format text|json] [NAME]...`: a look at the profile's totals. The module is
// started on the profile's store, writes the named reports (all nine when none is named) and is
// quit again; nothing is saved, so the store stays exactly as it was. The module itself still
// counts the look as a session in its memory, as it counts every start.

#include <ostream>
#include <span>
#include <string>

#include "host.h"
#include "host_output.h"

namespace tallyscope::standin {

inline constexpr const char* report_usage = "[--format text|json] [NAME]...";
inline constexpr const char* report_help =
    "Writes the named reports of the module (all nine when none is named; a NAME such as "
    "\"Total times\" or total-times, in any letter case) from the profile's store, and leaves "
    "the store exactly as it was: nothing is saved. The module still counts the look as a session "
    "in memory, so the session reports show one. --format json writes one JSON object per report "
    "under its heading, keyed by its labels: counts as integers, decimals as numbers, durations "
    "as seconds beside their text, nan and inf as null with their text kept.";

// Returns the exit status: 0; 1 when the module could not be loaded or a report could not be
// run; 2 for a usage error.
int show_reports(const host_options& options, std::span<const std::string> words,
                 host_output& output, std::ostream& out);

}  // namespace tallyscope::standin
