#pragma once
// The man page standin(1) in roff, made from the command tables: the global options, a section
// per command and the script commands.

#include <ostream>

namespace tallyscope::standin {

void write_manual_page(std::ostream& out);

}  // namespace tallyscope::standin
