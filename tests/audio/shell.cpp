/*
 * Hands commands to the shell through std::system and reduces the status to a bool; the tool
 * lookup is itself such a command.
 */
#include "shell.h"

#include <cstdlib>

namespace tallyscope::testing {

bool has_tool(std::string_view tool) { return run("command -v " + std::string(tool)); }

bool run(const std::string& command) {
    return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const std::filesystem::path& file) {
    std::string text = "'";
    // A quote inside the name closes the string, adds an escaped quote and reopens it: it's
    // becomes 'it'\''s'.
    for (const char c : file.string()) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

}  // namespace tallyscope::testing
