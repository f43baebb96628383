#pragma once
// Reads a whole session script before any of it runs: each line becomes a command of the table in
// script_command.h, with its arguments converted and checked. Beyond each line on its own, the
// parser follows the session through the script: a command that needs a running session while
// none runs gets a `start` before it, `start` while one runs and `quit` while none runs are
// errors, tracks must be defined before they are used, and a script that ends with a session
// running ends with a `quit`.

#include <cstddef>
#include <set>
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

// A UTF-8 byte-order mark at the start of `text` is read as if it were not there, as editors on
// Windows write one.
inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";
parsed_script parse_script(std::string_view text);

// What the parser follows from line to line: whether a session runs, and the tracks defined so far.
struct parse_state {
    bool running = false;
    std::set<std::string, std::less<>> tracks;
};

// Reads one line, the line-th, into `script` (its commands, or its error), following `state`. A
// session typed line by line (the shell) reads each line so as it comes; parse_script does the
// same for every line of a script.
void parse_line(std::string_view content, std::size_t line, parse_state& state,
                parsed_script& script);

}  // namespace tallyscope::standin
