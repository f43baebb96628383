#pragma once
// Reads a whole session script before any of it runs: each line becomes a command of the table in
// script_command.h, with its arguments converted and checked. Beyond each line on its own, the
// parser follows the session through the script: a command that needs a running session while
// none runs gets a `start` before it, `start` while one runs and `quit` while none runs are
// errors, tracks must be defined before they are used, and a script that ends with a session
// running ends with a `quit`.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "script_command.h"

namespace tallyscope::standin {

struct script_error {
    std::size_t line;
    std::string text;
};

struct parsed_script {
    std::vector<script_command> commands;
    // Every line that could not be read; the script runs only when there is none.
    std::vector<script_error> errors;
};

parsed_script parse_script(std::string_view text);

}  // namespace tallyscope::standin
