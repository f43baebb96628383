#pragma once
// `standin report [--format text|json] [NAME]...`: a look at the profile's totals. The module is
// started on the profile's store, writes the named reports (all nine when none is named) and is
// quit again; nothing is saved, so the store stays exactly as it was. The module itself still
// counts the look as a session in its memory, as it counts every start.

#include <ostream>
#include <string>

#include "command_parser.h"
#include "host.h"
#include "host_output.h"

namespace tallyscope::standin {

// Returns the exit status: 0; 1 when the module could not be loaded or a report could not be
// run; 2 for a usage error.
int show_reports(const host_options& options, const command_arguments& arguments,
                 host_output& output, std::ostream& out);

}  // namespace tallyscope::standin
