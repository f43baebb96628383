#pragma once
// `standin history --import FILE`: the plays that another program kept (listen_reading.h tells
// which files), added to the profile's listening history in one transaction: all of them, or none
// when a line of the file cannot be read. A play that the history holds already (the same track,
// started in the same second) is not added again, so importing a file twice adds it once.

#include <filesystem>
#include <ostream>
#include <string>

#include "host_output.h"

namespace tallyscope::standin {

// Imports FILE (standard input for "-") and writes to `out` how many plays were added and how
// many were there already; returns the exit status (0; 1 when the file cannot be read or a line
// of it is refused, or the history cannot be written, with `output` told why).
int import_history(const std::filesystem::path& profile, const std::string& file,
                   host_output& output, std::ostream& out);

}  // namespace tallyscope::standin
