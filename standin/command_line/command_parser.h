#pragma once
// One parser for every standin command line, read from the command tables. Options stand
// anywhere, before or after the command, as --name VALUE or --name=VALUE (a flag takes no
// value); `--` ends them, and every word after it is an operand, so is `-` alone. Each value is
// checked against its kind, and each mistake is one message naming the option and the word.

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command_table.h"

namespace tallyscope::standin {

struct given_option {
    const option_spec* option;
    std::vector<std::string> values;
};

// A command's words as the parser read them, its own options in the order given.
struct command_arguments {
    std::vector<given_option> options;
    std::vector<std::string> operands;

    bool has(std::string_view name) const;
    // The first value of the last time `name` was given; nothing when it was not.
    std::optional<std::string> last(std::string_view name) const;
};

struct command_line {
    const command_spec* command = nullptr;  // nothing when none was given
    std::vector<given_option> globals;
    command_arguments arguments;
    // What was wrong with the words, as a message for standard error; empty when nothing was.
    std::string error;

    bool global_flag(std::string_view name) const;
    std::optional<std::string> global_value(std::string_view name) const;
};

command_line read_command_line(std::span<const std::string> words);

// A message for standard error about a usage mistake made with `command` (nothing for a global
// option), which points to its help.
std::string usage_message(const command_spec* command, std::string_view problem);

// The day of a date as YYYY-MM-DD; nothing when it is none.
std::optional<std::chrono::year_month_day> read_date(std::string_view text);

}  // namespace tallyscope::standin
