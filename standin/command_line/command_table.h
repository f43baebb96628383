#pragma once
// standin's commands described as data: for each its summary, operands and options with the kind
// and allowed values of every value, its default and its help line, and the global options in a
// table of their own. The parser, the help pages, the man page and the bash completion are all
// made from these tables.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallyscope::standin {

enum class value_kind {
    number,  // a whole number from `low` to `high`
    text,
    path,     // a file; completion offers files
    folder,   // a folder; completion offers folders
    date,     // YYYY-MM-DD
    choice,   // one of `choices`
    report,   // one of the module's reports by its short name or its menu name
    command,  // one of standin's commands
};

struct value_spec {
    std::string name;  // what the help calls it: "DIR", "PERIOD"
    value_kind kind;
    std::vector<std::string> choices = {};
    std::int64_t low = 0;
    std::int64_t high = 0;
    std::string number_noun = {};  // "a whole number of seconds"
    bool may_be_empty = false;
};

// An option takes its values in order; one without values is a flag.
struct option_spec {
    std::string name;  // "--profile"
    char short_name;   // 'V' for -V; 0 for none
    std::vector<value_spec> values;
    std::string default_text;  // empty when there is no default to tell
    std::string help;
};

struct operand_spec {
    value_spec value;
    bool required;
    bool many;  // any number of them from here on
};

struct command_spec {
    std::string name;
    std::string summary;  // one line for the list of commands
    std::vector<operand_spec> operands;
    std::vector<option_spec> options;
    std::string description;  // the page's paragraph
    std::vector<std::string> examples;
};

// What standin is and what its exit statuses mean, for the overall help and the man page.
inline constexpr std::string_view program_description =
    "Runs the Tallyscope module foo_tallyscope.dll in a stand-in for its player host. The console "
    "goes to standard output, one line per line; the host's own messages go to standard error.";
inline constexpr std::string_view exit_statuses =
    "0 when all went well, 1 when the session could not do what it was asked (see standard "
    "error), 2 for a usage error or a script line that cannot be read, 3 when play skipped a path "
    "and played the rest.";

const std::vector<option_spec>& global_options();
const std::vector<command_spec>& commands();
const command_spec* find_command(std::string_view name);

// What an option's or operand's values read as in help: "--by PERIOD", "[NAME]...".
std::string option_heading(const option_spec& option);
std::string operands_usage(const command_spec& command);

}  // namespace tallyscope::standin
