#pragma once
// The built `standin` program (or the one TALLYSCOPE_STANDIN names, with the module
// TALLYSCOPE_MODULE names) run as a process of its own, timed on the wall and in CPU seconds.

#include <optional>
#include <string>

namespace tallyscope::bench {

// Empty when there is none.
std::string standin_program();
std::string standin_module();
// The program with --module when one is set, quoted for the shell, to be followed by its words.
std::string standin_command();

std::string shell_quoted(const std::string& text);

struct timed_run {
    double wall_seconds;
    double cpu_seconds;
};

// Runs `command` through the shell; nothing when it fails.
std::optional<timed_run> run_timed(const std::string& command);

}  // namespace tallyscope::bench
