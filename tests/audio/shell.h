#pragma once
// Running the standard command-line encoders from a test.

#include <filesystem>
#include <string>
#include <string_view>

namespace tallyscope::testing {

// True when `tool` is a command on the PATH.
bool has_tool(std::string_view tool);

// Runs `command` through the shell with its output discarded; true when it succeeded.
bool run(const std::string& command);

// `file` in single quotes for the shell.
std::string quoted(const std::filesystem::path& file);

}  // namespace tallyscope::testing
