#pragma once
// The program `standin`: its options, its commands and its help. Options stand before the
// command; each command is a row of a table, so that further commands slot in beside `run` and
// `demo`.

#include <ostream>
#include <span>
#include <string>

#include "host_output.h"

namespace tallyscope::standin {

// Runs the program with the words after its name; `help` receives the help text. Returns the exit
// status: 0 for success, 1 when the session could not do what it was asked, 2 for a usage error or
// a script that cannot be read.
int program_main(std::span<const std::string> words, host_output& output, std::ostream& help);

}  // namespace tallyscope::standin
