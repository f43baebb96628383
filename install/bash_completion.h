#pragma once
// The bash completion of standin, made from the command tables: commands, options, the values of
// every option and operand that takes one of a list, the report names, and files or folders
// only where a path or a folder is taken.

#include <ostream>

namespace tallyscope::standin {

void write_bash_completion(std::ostream& out);

}  // namespace tallyscope::standin
