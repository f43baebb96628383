/*
 * Reads the words in one pass from left to right and sorts them into options and operands. A word
 * that may be an option is looked up in a constant table, whose rows point at the members of
 * program_options they set, so the loop needs no code for a particular option. The pass ends at
 * the first problem, whose message is returned in the result rather than thrown.
 */
#include "command_line.h"

#include <algorithm>

namespace tallyscope::standin {

namespace {

// Where the profile is when no --profile is given (see default_profile in program.cpp).
#if defined(_WIN32)
#define STANDIN_DEFAULT_PROFILE "%APPDATA%\\tallyscope-standin"
#else
// A macro rather than a constant, so that the literal can be joined to its row's help text at
// compile time.
#define STANDIN_DEFAULT_PROFILE                                                \
    "$XDG_CONFIG_HOME/tallyscope-standin (when it is an absolute path), else " \
    "~/.config/tallyscope-standin"
#endif

// Each row has one of the two member pointers: text when value names something, flag when value is
// empty. The reader chooses between them by value alone, so a row that broke this would make it
// use a null pointer.
constexpr option_row rows[] = {
    {"--profile", 0, "DIR", &program_options::profile, nullptr,
     "The profile folder; its configuration store is DIR/configuration/foo_tallyscope.dll.cfg. "
     "Default: " STANDIN_DEFAULT_PROFILE ". The module is told the path exactly as given."},
    {"--module", 0, "PATH", &program_options::module, nullptr,
     "The module file to load. Default: foo_tallyscope.dll beside the standin program."},
    {"--host-version", 0, "TEXT", &program_options::host_version, nullptr,
     "The version text the host reports. Default: " TALLYSCOPE_STANDIN_VERSION "."},
    {"--real-time", 0, "", nullptr, &program_options::real_time,
     "Host time is real time: wait N takes N seconds. On Windows the module then talks to the "
     "system itself: its timer ticks through the message loop, its confirmation boxes are real "
     "windows, and the clock and the version record are the system's (clock and os fail)."},
    {"--no-history", 0, "", nullptr, &program_options::no_history,
     "Records nothing of this command in the profile's listening history, DIR/history.sqlite."},
    {"--quiet", 0, "", nullptr, &program_options::quiet,
     "demo: leaves out the narration, the comments of the demo's script, which are otherwise "
     "written to standard error as the demo reaches them."},
    {"--help", 'h', "", nullptr, &program_options::help, "Shows this text."},
    {"--version", 'V', "", nullptr, &program_options::version, "Shows the stand-in's version."},
};

// What an empty value is called in a message, by what the value names; a value not listed here
// may be empty.
struct empty_value_row {
    std::string_view value;
    std::string_view message;
};
constexpr empty_value_row empty_values[] = {
    {"DIR", "the folder name is empty"},
    {"PATH", "the file name is empty"},
};

const option_row* find_row(std::string_view word) {
    const auto row = std::find_if(std::begin(rows), std::end(rows), [&](const option_row& r) {
        // A short name matches only as a whole word of two characters, so -hV finds no row.
        return r.name == word ||
               (r.short_name && word.size() == 2 && word[0] == '-' && word[1] == r.short_name);
    });
    return row == std::end(rows) ? nullptr : row;
}

// Why `value` cannot be the value of `row`; empty when it can.
std::string_view value_problem(const option_row& row, std::string_view value) {
    if (!value.empty()) return {};
    // The message is found by the text of the row's value, so --host-version, whose value is TEXT,
    // may be given empty.
    for (const auto& empty : empty_values)
        if (empty.value == row.value) return empty.message;
    return {};
}

}  // namespace

std::span<const option_row> option_rows() { return rows; }

command_line read_command_line(std::span<const std::string> words,
                               const std::function<bool(std::string_view)>& takes_options) {
    command_line result;
    // The result returned with an error still holds the options and operands read before it.
    const auto fail = [&](std::string text) {
        result.error = "standin: " + std::move(text);
        return result;
    };
    bool options_ended = false;
    for (std::size_t next = 0; next < words.size(); ++next) {
        const std::string& word = words[next];
        if (options_ended || word == "-" || !word.starts_with("-")) {
            result.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        // Only the first = splits the word, so --profile=/a=b has the value /a=b. A word with a
        // single dash is not split: -V=x is looked up whole and is unknown.
        const std::size_t equals = word.starts_with("--") ? word.find('=') : std::string::npos;
        const std::string name = word.substr(0, equals);
        const option_row* row = find_row(name);
        // A command's own option is kept whole, with its = and value if it has them. The program's
        // table was asked first, so --quiet is the program's even after such a command.
        if (!row && !result.operands.empty() && takes_options(result.operands.front())) {
            result.operands.push_back(word);
            continue;
        }
        if (!row) return fail("unknown option " + name + " (see standin --help)");
        if (row->value.empty()) {
            if (equals != std::string::npos) return fail(name + " takes no value");
            result.options.*(row->flag) = true;
            continue;
        }
        if (equals == std::string::npos && next + 1 >= words.size())
            return fail(name + " needs a " + std::string(row->value));
        // Advancing next uses up the following word, so the loop does not read it again. That word
        // is the value even when it begins with a dash.
        std::string value = equals == std::string::npos ? words[++next] : word.substr(equals + 1);
        if (const auto problem = value_problem(*row, value); !problem.empty())
            return fail(std::string(row->name) + ": " + std::string(problem));
        // An option given twice keeps its last value.
        result.options.*(row->text) = std::move(value);
    }
    return result;
}

}  // namespace tallyscope::standin
