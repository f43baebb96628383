#pragma once
// The session script language as a table: one row per command, with the arguments it takes, what
// it needs of the host session, the code that runs it and its help text. The parser checks lines
// against the rows, the help lists them, an interactive shell completes from them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "operating_system.h"

namespace tallyscope::standin {

class host_session;

enum class arg_kind {
    whole,         // a whole number from 0 to the row's maximum
    seconds,       // a number of seconds, 0 or more, fractions allowed
    decibels,      // a number, negative allowed
    text,          // any word
    choice,        // one of the row's words, taken as its index; `numbered` also takes the index
    on_off,        // on or off
    yes_no,        // yes or no
    track,         // the name of a track defined on an earlier line, or an audio file's path
    new_track,     // the name of a track to define
    field,         // name=value
    menu_path,     // names below Help joined by "/"
    utc,           // YYYY-MM-DDTHH:MM:SSZ
    os_build,      // PLATFORM.MAJOR.MINOR.BUILD
    service_pack,  // MAJOR.MINOR
};

struct command_parameter {
    std::string_view name;
    arg_kind kind;
    bool optional = false;
    bool repeated = false;  // the last argument only: any number of them, none included
    std::uint64_t max = 0;  // for whole
    std::span<const std::string_view> choices = {};
    bool numbered = false;
};

// What a command needs of the host session. A command that needs a running session starts one
// first when none is running, as if `start` stood before it.
enum class session_use { none, needs_running, starts, ends, needs_stopped };

struct track_field {
    std::string name;
    std::string value;
};
using os_build = std::array<std::uint32_t, 4>;
using service_pack = std::array<std::uint16_t, 2>;
using argument = std::variant<std::uint64_t, double, bool, std::string, track_field, utc_time,
                              os_build, service_pack>;

struct command_row;

struct script_command {
    const command_row* row;
    std::vector<argument> args;
    std::size_t line;  // 1-based; the line that asked for it when the parser added it
    // Added by the parser (a start before a command that needs a session, a quit at the end):
    // messages about it name the line, not the command, which the line does not show.
    bool implied;
};

// What a command runs against.
struct script_context {
    host_session& session_host;
};

struct command_row {
    std::string_view name;
    std::span<const command_parameter> args;
    session_use session;
    void (*run)(script_context& context, const script_command& command);
    std::string_view help;
};

std::span<const command_row> script_command_rows();
const command_row* find_command_row(std::string_view name);
// "wait SECONDS", "play NAME [default|play|...]".
std::string command_usage(const command_row& row);
// What the command does: its row's help, and for each choice that may be given by its number, the
// range of the numbers.
std::string command_help(const command_row& row);

}  // namespace tallyscope::standin
