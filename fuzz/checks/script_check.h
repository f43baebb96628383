#pragma once
// What must hold for the stand-in's session script parser on any text: every error names a line
// of the text; the commands keep the order of their lines; each command's arguments fit the
// parameters of its row, by kind and range, with tracks used only after a line defined them or
// named by an audio file's path; and the commands, in order, never start a session that runs, end
// or use one that does not, and leave none running at the end.

#include <string>
#include <string_view>

namespace tallyscope::reliability {

// Empty when every rule holds, else a description of the first one broken.
std::string check_script(std::string_view text);

}  // namespace tallyscope::reliability
