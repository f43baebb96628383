/*
 * Parses a text and tests the errors and commands that come out, giving a description of the first
 * broken rule or an empty string. The errors are gone through first, then the commands in their
 * order. Two pieces of state pass from one command to the next: the names of the tracks defined so
 * far, which check_arguments extends, and whether a session runs, which check_session switches. A
 * command is therefore judged by those before it, and the walk cannot be reordered.
 */
#include "script_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <variant>

#include "audio_track.h"
#include "script_parser.h"

namespace tallyscope::reliability {

namespace {

using namespace tallyscope::standin;

// The lines the parser counts: one per line break, and one more for text after the last.
std::size_t line_count(std::string_view text) {
    // An empty text has no last character to look at. Otherwise "a\nb" counts one break and one
    // for the tail, and "a\nb\n" two breaks and no tail, so both give 2.
    if (text.empty()) return 0;
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
           (text.back() == '\n' ? 0 : 1);
}

// The alternative of `argument` that each arg_kind converts to, by kind.
constexpr std::size_t holds_by_kind[] = {
    0,  // whole: std::uint64_t
    1,  // seconds: double
    1,  // decibels: double
    3,  // text: std::string
    0,  // choice: its index
    2,  // on_off: bool
    2,  // yes_no: bool
    3,  // track: its name
    3,  // new_track: its name
    4,  // field: track_field
    3,  // menu_path: std::string
    5,  // utc: utc_time
    6,  // os_build
    7,  // service_pack
};
// The table is indexed by the kind's number, so an entry is needed for each kind up to
// service_pack, which is taken as the last; a kind added after it must take its place here.
static_assert(std::size(holds_by_kind) == static_cast<std::size_t>(arg_kind::service_pack) + 1);

// What is wrong with one converted argument, or nothing.
std::string check_argument(const command_parameter& parameter, const argument& arg,
                           const std::set<std::string, std::less<>>& tracks) {
    const std::string what = "argument " + std::string(parameter.name);
    // This has to come before the switch: std::get below throws when the variant holds another
    // alternative.
    if (arg.index() != holds_by_kind[static_cast<std::size_t>(parameter.kind)])
        return what + " holds the wrong kind of value";
    switch (parameter.kind) {
        case arg_kind::whole:
            if (std::get<std::uint64_t>(arg) > parameter.max) return what + " is above its maximum";
            break;
        case arg_kind::seconds:
            // The comparison is negated so that NaN fails it, as does -1; infinity passes it and
            // is stopped by isfinite.
            if (!(std::get<double>(arg) >= 0) || !std::isfinite(std::get<double>(arg)))
                return what + " is not a finite number of seconds";
            break;
        case arg_kind::decibels:
            if (!std::isfinite(std::get<double>(arg))) return what + " is not finite";
            break;
        case arg_kind::choice:
            // A choice is held as an index from 0, so with three choices 0 to 2 pass and 3 fails.
            if (std::get<std::uint64_t>(arg) >= parameter.choices.size())
                return what + " is not one of its choices";
            break;
        case arg_kind::track:
            if (!tracks.count(std::get<std::string>(arg)) &&
                !names_audio_file(std::get<std::string>(arg)))
                return what + " names neither a track an earlier line defined nor an audio file";
            break;
        case arg_kind::new_track:
            if (std::get<std::string>(arg).empty()) return what + " is an empty name";
            break;
        case arg_kind::field:
            if (std::get<track_field>(arg).name.empty()) return what + " has an empty name";
            break;
        default:
            break;
    }
    return {};
}

// Walks the parameters of the command's row alongside its arguments; defines its new tracks.
std::string check_arguments(const script_command& command,
                            std::set<std::string, std::less<>>& tracks) {
    const auto parameters = command.row->args;
    std::size_t next = 0;
    for (const auto& parameter : parameters) {
        if (next == command.args.size()) {
            // Once the arguments run out, an optional or repeated parameter ends the walk, and
            // those after it are not looked at. A row must therefore list its required parameters
            // first for a missing one to be noticed.
            if (parameter.optional || parameter.repeated) break;
            return "argument " + std::string(parameter.name) + " is missing";
        }
        // An argument is known to be there, so the body may run before the test. A repeated
        // parameter takes all that are left: with five arguments, a plain parameter followed by a
        // repeated one take argument 0 and arguments 1 to 4.
        do {
            if (auto broken = check_argument(parameter, command.args[next], tracks);
                !broken.empty())
                return broken;
            // The name is entered only after passing its own check, and is then known to the
            // arguments that follow, in this command and in later ones.
            if (parameter.kind == arg_kind::new_track)
                tracks.insert(std::get<std::string>(command.args[next]));
            ++next;
        } while (parameter.repeated && next < command.args.size());
    }
    if (next != command.args.size()) return "more arguments than its row takes";
    return {};
}

// The session as the commands leave it, or the first command that does not fit it.
std::string check_session(const session_use use, bool& running) {
    // Only a start or an end changes the flag; the other uses just test it. A start, a use and an
    // end pass in that order, while a second start before the end is reported.
    switch (use) {
        case session_use::starts:
            if (running) return "starts a session while one runs";
            running = true;
            break;
        case session_use::ends:
            if (!running) return "ends a session while none runs";
            running = false;
            break;
        case session_use::needs_running:
            if (!running) return "needs a session while none runs";
            break;
        case session_use::needs_stopped:
            if (running) return "needs no session while one runs";
            break;
        case session_use::none:
            break;
    }
    return {};
}

// For an empty text `lines` is 0, so any error or command at all is reported as beyond the text.
std::string check_parsed(const parsed_script& script, std::size_t lines) {
    const auto rows = script_command_rows();
    std::size_t previous = 0;
    for (const auto& error : script.errors) {
        const std::string where = "the error on line " + std::to_string(error.line);
        if (error.line < 1 || error.line > lines) return where + " is beyond the text";
        if (error.line <= previous) return where + " is not after the error before it";
        if (error.text.empty()) return where + " says nothing";
        previous = error.line;
    }

    bool running = false;
    std::set<std::string, std::less<>> tracks;
    // Commands are ordered among themselves, not after the errors, so the count begins again.
    previous = 0;
    for (const auto& command : script.commands) {
        const std::string where = "the command of line " + std::to_string(command.line);
        // The row is compared by address, so a copy of a row would fail. The null test comes
        // first, and everything below may then follow the pointer.
        if (!command.row || std::none_of(rows.begin(), rows.end(),
                                         [&](const auto& row) { return &row == command.row; }))
            return where + " has no row of the command table";
        if (command.line < 1 || command.line > lines) return where + " is beyond the text";
        if (command.line < previous) return where + " comes after a later line's";
        previous = command.line;
        if (auto broken = check_arguments(command, tracks); !broken.empty())
            return where + " (" + std::string(command.row->name) + "): " + broken;
        if (auto broken = check_session(command.row->session, running); !broken.empty())
            return where + " (" + std::string(command.row->name) + ") " + broken;
    }
    if (running) return "a session still runs after the last command";
    return {};
}

}  // namespace

std::string check_script(std::string_view text) {
    try {
        return check_parsed(parse_script(text), line_count(text));
    } catch (const std::exception& error) {
        return std::string("unexpected exception: ") + error.what();
    }
}

}  // namespace tallyscope::reliability
