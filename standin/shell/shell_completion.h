#pragma once
// Tab completion in the shell: the word before the cursor completed as a command name, as the
// argument the command's row expects there (one of its choices, on/off, yes/no, a menu path, a
// track name, the path of an audio file or a track field's name), or after `help` as a command
// name. Words that hold spaces are put in quotes, as the script language reads them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tallyscope::standin {

struct completion_sources {
    std::vector<std::string> commands;  // what may begin a line
    // Every menu command below Help as a path ("Tallyscope to console/Status").
    std::vector<std::string> menu_paths;
    std::vector<std::string> tracks;  // the names of the tracks defined so far
};

struct completion {
    // How many bytes before the cursor `text` replaces: the word being typed, quote included.
    std::size_t replaced = 0;
    // The completed word, a space after it when it is complete; when several candidates fit, the
    // start they share. Empty when nothing fits.
    std::string text;
    // The candidates, when more than one fits.
    std::vector<std::string> choices;
};

completion complete_line(std::string_view before_cursor, const completion_sources& sources);

// The menu commands as paths, from the host's menu lines (main_menu.h: "Help" first, two spaces a
// level, "[x] " before a checked command, " (disabled)" after a disabled one).
std::vector<std::string> menu_command_paths(const std::vector<std::string>& menu_lines);

}  // namespace tallyscope::standin
