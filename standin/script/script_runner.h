#pragma once
// Runs a parsed session script against the host, command after command. A command that cannot be
// carried out is reported with its file and line, and the script goes on; a module that cannot be
// loaded ends it.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host_session.h"
#include "script_parser.h"

namespace tallyscope::standin {

// A line of a script that holds only a comment, which a run may show as narration.
struct script_comment {
    std::size_t line;
    std::string text;  // the line as written, "#" and all, without leading blanks
};
std::vector<script_comment> script_comments(std::string_view text);

// The exit status of the run: 0, or 1 when a command could not be carried out, the module could
// not be loaded, a save failed or the module broke the contract. Each of `narration` is written
// to standard error as the run reaches its line, before the command that follows it.
int run_script(host_session& session_host, const parsed_script& script, std::string_view file_name,
               std::span<const script_comment> narration = {});

// What a script read from standard input is called in messages.
inline constexpr std::string_view standard_input_name = "standard input";

// "standin: FILE:LINE: ", which begins a message about that line.
std::string script_place(std::string_view file_name, std::size_t line);

// "NAME: " for a message about `command`, which follows its place; nothing for a command the
// parser implied, which its line does not show.
std::string command_label(const script_command& command);

// Reports the lines that could not be read, as FILE:LINE: what was wrong.
void report_script_errors(host_output& output, const parsed_script& script,
                          std::string_view file_name);

}  // namespace tallyscope::standin
