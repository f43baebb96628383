#pragma once
// The help made from the command tables: a command's short page (what `standin help CMD` and
// `standin CMD --help` print), the list of commands, and the global options as the overall help
// shows them. Every line fits help_width.

#include <ostream>
#include <string>
#include <string_view>

#include "command_table.h"

namespace tallyscope::standin {

void write_command_page(std::ostream& out, const command_spec& command);
// One line per command: its name and summary.
void write_command_list(std::ostream& out);
void write_global_options(std::ostream& out);
// An option's help line with its default, as every page and the man page tell it.
std::string option_help(const option_spec& option);
// "standin [OPTION]... history [OPTION]...".
std::string command_usage_line(const command_spec& command);

}  // namespace tallyscope::standin
