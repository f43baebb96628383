#pragma once
// The words of standin's command line read as options, a command and its arguments. Options
// stand before or after the command, as --name VALUE or --name=VALUE (a switch takes no value);
// `--` ends them, and every word after it is an argument, so is `-` alone. A command may have
// options of its own, which stand after it. Each option is a row of
// a table, which the help lists.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallyscope::standin {

struct program_options {
    std::optional<std::string> profile;
    std::optional<std::string> module;
    std::optional<std::string> host_version;
    bool real_time = false;
    bool no_history = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

struct option_row {
    std::string_view name;  // "--profile"
    char short_name;        // 'V' for -V; 0 for none
    // What the value names ("DIR"); empty for a switch, which sets `flag` instead of `text`.
    std::string_view value;
    std::optional<std::string> program_options::*text;
    bool program_options::*flag;
    std::string_view help;
};

std::span<const option_row> option_rows();

struct command_line {
    program_options options;
    // The words that are not options: the command first, then its arguments.
    std::vector<std::string> operands;
    // What was wrong with the words, as a message for standard error; empty when nothing was.
    std::string error;
};

// `takes_options(name)`: the command `name` has options of its own, so that a word after it that
// begins with - and is none of the program's options is one of its arguments.
command_line read_command_line(std::span<const std::string> words,
                               const std::function<bool(std::string_view)>& takes_options);

}  // namespace tallyscope::standin
