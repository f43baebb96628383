#pragma once
// `standin history`: the profile's listening history as tables of listening per period and of
// plays ranked by track, artist, album, codec, sample rate or bit depth, over a range of dates,
// written as text, CSV or JSON, or as one page of charts. It only reads the history, so it needs
// no hold on the profile: another standin may record plays meanwhile. With --import it adds the
// plays of another program's file instead (history_import.h), holding the profile as a command
// that plays does.

#include <filesystem>
#include <ostream>
#include <string>

#include "command_parser.h"
#include "host_output.h"

namespace tallyscope::standin {

// Whether the words change the history (--import), for which the profile is held.
bool history_writes(const command_arguments& arguments);
// Runs the command with what the parser read of its words; returns the exit status (0; 1 when
// the history cannot be read or the page cannot be written; 2 for a usage error).
int show_history(const std::filesystem::path& profile, const command_arguments& arguments,
                 host_output& output, std::ostream& out);

}  // namespace tallyscope::standin
