#pragma once
// What must hold for the shell's line reading on any bytes typed into it (NUL bytes, invalid
// UTF-8, lines of any length): the lines come back one per line break (a line feed or a carriage
// return), and one more for text after the last; none holds a line break or more bytes than were
// typed for it; a line typed in ASCII comes back as typed; and a line holds a NUL byte exactly
// when one was typed in it, and is then not understood.

#include <cstdint>
#include <span>
#include <string>

namespace tallyscope::reliability {

// Empty when every rule holds, else a description of the first one broken.
std::string check_shell_line(std::span<const std::uint8_t> input);

}  // namespace tallyscope::reliability
