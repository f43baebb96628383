/*
 * Turns the words of the command line into one run of a command and its exit status.
 * program_main() parses them, answers --help and --version itself, and sends the rest through the
 * table command_runs to a function of the common command_runner signature. Commands that work on a
 * profile choose it first and check their input before they take its lock, so a bad script or
 * report name fails without holding the profile. The lock is a local that has to outlive the
 * session working under it. Messages go to `output`, while help pages and JSON go to a stream.
 */
#include "program.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>

#include "command_pages.h"
#include "command_parser.h"
#include "demo_script.h"
#include "follow_session.h"
#if defined(TALLYSCOPE_HAVE_SQLITE)
#include "history_command.h"
#endif
#include "host_session.h"
#include "play_command.h"
#include "profile_lock.h"
#include "profile_look.h"
#include "report_command.h"
#include "script_runner.h"
#include "shell_session.h"
#include "text_conversions.h"
#include "text_wrap.h"
#include "user_folders.h"

namespace tallyscope::standin {

namespace {

constexpr int usage_status = 2;

// What the global options asked for.
struct program_options {
    std::optional<std::string> profile;
    std::optional<std::string> module;
    std::optional<std::string> host_version;
    bool real_time = false;
    bool no_history = false;
    bool quiet = false;
};

// The values are matched to the members by position, so their order must follow program_options;
// two flags swapped here would still compile.
program_options options_of(const command_line& line) {
    return {line.global_value("--profile"),      line.global_value("--module"),
            line.global_value("--host-version"), line.global_flag("--real-time"),
            line.global_flag("--no-history"),    line.global_flag("--quiet")};
}

using command_runner = int (*)(const program_options& options, const command_arguments& arguments,
                               host_output& output, std::ostream& out);

#if defined(_WIN32)
// A macro rather than a constant, because chosen_profile() joins it to its message as adjacent
// string literals.
#define STANDIN_PROFILE_VARIABLES "APPDATA"
#else
#define STANDIN_PROFILE_VARIABLES "XDG_CONFIG_HOME or HOME"
#endif

// The profile when no --profile is given; empty when the environment names no folder for it.
std::string default_profile() {
    const auto folder = user_folder_path(user_folder::configuration, "tallyscope-standin");
    return folder ? path_to_utf8(*folder) : std::string();
}

host_options options_for(const program_options& options, const std::string& profile,
                         std::string_view command) {
    host_options result;
    // Without --module the module is taken from beside the executable, whatever the working
    // directory is.
    result.module_file = options.module ? path_from_utf8(*options.module)
                                        : executable_directory() / "foo_tallyscope.dll";
    result.profile_folder = path_from_utf8(profile);
    result.profile_path = profile;
    result.version_text = options.host_version.value_or(TALLYSCOPE_STANDIN_VERSION);
    result.real_time = options.real_time;
    result.program_command = command;
    result.keep_listening_history = !options.no_history;
    return result;
}

// The profile held for the rest of the run; nothing, and `output` told why, when another program
// holds it or it cannot be locked. When another program holds it, `when_held` runs first and may
// do the work without the profile: then its status is `status` and nothing is said.
std::unique_ptr<profile_lock> hold_profile(
    const std::string& profile, host_output& output,
    const std::function<std::optional<int>()>& when_held = {}, int* status = nullptr) {
    try {
        return std::make_unique<profile_lock>(path_from_utf8(profile));
    } catch (const profile_busy& busy) {
        // `status` is written through without a test, so a caller that passes `when_held` must
        // pass it as well. Where `when_held` gives nothing, `status` keeps the caller's value and
        // the busy message follows.
        if (when_held)
            if (const auto done = when_held()) {
                *status = *done;
                return nullptr;
            }
        output.message("standin: the profile " + profile + " is " + busy.what() +
                       "; nothing was done");
    } catch (const file_error& failure) {
        output.message("standin: cannot lock the profile " + profile + ": " + failure.what());
    }
    return nullptr;
}

int run_parsed(const program_options& options, const std::string& profile, std::string_view text,
               std::string_view file_name, std::string_view command, host_output& output,
               std::span<const script_comment> narration = {}) {
    // Parsing comes before the lock and the session, so a script with errors ends with status 2
    // and the module is never started for it.
    const parsed_script script = parse_script(text);
    if (!script.errors.empty()) {
        report_script_errors(output, script, file_name);
        return usage_status;
    }
    // Declared before the session, the lock is destroyed after it, so the profile stays held while
    // the session is torn down.
    const auto lock = hold_profile(profile, output);
    if (!lock) return 1;
    host_session session_host(options_for(options, profile, command), output);
    return run_script(session_host, script, file_name, narration);
}

std::optional<std::string> read_text(const std::string& file, host_output& output) {
    if (file == "-") {
        std::ostringstream text;
        text << std::cin.rdbuf();
        if (std::cin.bad()) {
            output.message("standin: cannot read " + std::string(standard_input_name));
            return std::nullopt;
        }
        return text.str();
    }
    std::error_code status_error;
    const std::filesystem::path path = path_from_utf8(file);
    // On some platforms a folder can be opened like a file and fails only at the first read, so it
    // is named here with a clearer message.
    if (std::filesystem::is_directory(path, status_error)) {
        output.message("standin: cannot read " + file + ": it is a folder");
        return std::nullopt;
    }
    // Read to its end or not at all: a script cut short by a failing disk does not run either.
    errno = 0;
    // Binary mode keeps the bytes as they are, without translation of line ends.
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char piece[4096];
    // The last read usually comes up short: a file of 10000 bytes arrives as 4096, 4096 and 1808,
    // and the short read sets the end-of-file and fail bits that end the loop. gcount() says how
    // much of `piece` is new. A file of exactly 8192 bytes takes a third read that appends
    // nothing.
    while (in) {
        in.read(piece, sizeof piece);
        text.append(piece, static_cast<std::size_t>(in.gcount()));
    }
    // A file that could not be opened skips the loop without reaching its end, so it is caught
    // here too. errno is copied before the message is built, since building it could change errno;
    // it was set to 0 beforehand so that an older error is not reported as this one.
    if (in.bad() || !in.eof()) {
        const int code = errno;
        output.message("standin: cannot read " + file + ": " +
                       (code ? std::generic_category().message(code) : "a read failed"));
        return std::nullopt;
    }
    return text;
}

// The profile folder of --profile, else the default one; nothing when there is none.
std::optional<std::string> chosen_profile(const program_options& options, host_output& output) {
    // An empty value given to --profile ends in the message below; the default folder does not
    // take its place.
    std::string profile = options.profile.value_or(default_profile());
    if (!profile.empty()) return profile;
    output.message("standin: no profile folder: give --profile, or set " STANDIN_PROFILE_VARIABLES);
    return std::nullopt;
}

int run_command(const program_options& options, const command_arguments& arguments,
                host_output& output, std::ostream&) {
    const auto profile = chosen_profile(options, output);
    if (!profile) return usage_status;
    // front() needs at least one operand, which must be settled before the command is run.
    const std::string& file = arguments.operands.front();
    const auto text = read_text(file, output);
    // A script that cannot be read counts as a usage error, the same status as one that does not
    // parse.
    if (!text) return usage_status;
    return run_parsed(options, *profile, *text, file == "-" ? standard_input_name : file, "run",
                      output);
}

int play_command(const program_options& options, const command_arguments& arguments,
                 host_output& output, std::ostream&) {
    const auto profile = chosen_profile(options, output);
    if (!profile) return usage_status;
    // The files are gathered before the lock is taken, so a call with nothing readable ends with 1
    // and leaves the profile alone.
    const play_list list = gather_files(arguments.operands, output);
    if (!list.any_readable) return 1;
    const auto lock = hold_profile(*profile, output);
    if (!lock) return 1;
    return play_files(options_for(options, *profile, "play"), list, output);
}

int shell_command(const program_options& options, const command_arguments&, host_output& output,
                  std::ostream&) {
    const auto profile = chosen_profile(options, output);
    if (!profile) return usage_status;
    // The lock is not named again after the test, but it has to live until run_shell() returns.
    const auto lock = hold_profile(*profile, output);
    if (!lock) return 1;
    return run_shell(options_for(options, *profile, "shell"), output);
}

int follow_command(const program_options& options, const command_arguments& arguments,
                   host_output& output, std::ostream&) {
    // Options that were not given leave the defaults of follow_options in place.
    follow_options follow;
    if (const auto player = arguments.last("--player")) follow.player = *player;
    if (const auto seconds = arguments.last("--save-every"))
        follow.save_every_seconds = std::stoull(*seconds);
    const auto profile = chosen_profile(options, output);
    if (!profile) return usage_status;
    const auto lock = hold_profile(*profile, output);
    if (!lock) return 1;
    return run_follow(options_for(options, *profile, "follow"), follow, output);
}

// Takes neither a profile nor its lock, as the words are for a follower that is already running.
// The global options are ignored, so --profile does not pick which follower is meant.
int send_command(const program_options&, const command_arguments& arguments, host_output& output,
                 std::ostream&) {
    return send_to_follower(arguments.operands, output);
}

int report_command(const program_options& options, const command_arguments& arguments,
                   host_output& output, std::ostream& out) {
    const auto profile = chosen_profile(options, output);
    if (!profile) return usage_status;
    const auto request = read_report_request(arguments, output);
    if (!request) return usage_status;
    // Asked before the lock is tried, so that a missing profile is reported as missing and not as
    // a failure to lock.
    if (!look_finds_profile(path_from_utf8(*profile), "report", output)) return 1;
    // A follower that holds the profile is asked for its module's reports as they stand.
    int status = 1;
    const auto lock = hold_profile(
        *profile, output,
        [&]() -> std::optional<int> {
            // Everything is captured by reference, which holds because hold_profile() calls this
            // before it returns and does not keep it.
            const auto printed =
                reports_of_follower(path_from_utf8(*profile), request->names, output);
            if (!printed) return std::nullopt;
            write_reports(*request, *printed, output, out);
            return 0;
        },
        &status);
    // No lock has two outcomes here. If a follower supplied the reports, they are already written
    // and `status` is 0. If the holder gave none, or locking failed, `status` is still the 1 it
    // started with and hold_profile() has said why.
    if (!lock) return status;
    return show_reports(options_for(options, *profile, "report"), *request, output, out);
}

#if defined(TALLYSCOPE_HAVE_SQLITE)
int history_command(const program_options& options, const command_arguments& arguments,
                    host_output& output, std::ostream& out) {
    const auto profile = chosen_profile(options, output);
    if (!profile) return usage_status;
    // Declared outside the branch so that a lock taken for writing lasts until show_history()
    // returns. A command that only reads takes none, and so can run while another program holds
    // the profile.
    std::unique_ptr<profile_lock> lock;
    if (history_writes(arguments)) {
        lock = hold_profile(*profile, output);
        if (!lock) return 1;
    }
    return show_history(*profile, arguments, output, out);
}
#else
// Has the same name and signature as the function above, so the table command_runs needs no
// condition of its own.
int history_command(const program_options&, const command_arguments&, host_output& output,
                    std::ostream&) {
    output.message(
        "standin: history is not available in this build: it was made without SQLite, which "
        "keeps the listening history");
    return 1;
}
#endif

// A new, empty folder for a profile that lives as long as the demo.
class temporary_profile {
  public:
    temporary_profile() {
        std::random_device seed;
        std::mt19937_64 random(seed());
        const auto base = std::filesystem::temp_directory_path();
        // Up to 100 names are tried; folder_ stays empty when none worked, and the user of the
        // class must test for that.
        for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
            auto candidate = base / ("tallyscope-demo-" + std::to_string(random() % 1000000000));
            std::error_code error;
            // create_directory returns true only when it made the folder, so one that exists
            // already is passed over and is not removed later as if it were the demo's own.
            if (std::filesystem::create_directory(candidate, error)) folder_ = candidate;
        }
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    temporary_profile(const temporary_profile&) = delete;
    temporary_profile& operator=(const temporary_profile&) = delete;
    ~temporary_profile() {
        // The overload with an error code does not report a failed removal by throwing, which in a
        // destructor would end the program.
        std::error_code error;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
    }
    const std::filesystem::path& folder() const noexcept { return folder_; }

  private:
    std::filesystem::path folder_;
};

int demo_command(const program_options& options, const command_arguments&, host_output& output,
                 std::ostream&) {
    // run_parsed() takes only a span of these comments, so this vector must live until it returns.
    const auto narration =
        options.quiet ? std::vector<script_comment>() : script_comments(demo_script);
    // A folder named by --profile is the user's: it is kept after the demo, and refused if it
    // already has a store. Without the option the demo uses a temporary folder and never the
    // default profile.
    if (options.profile) {
        const host_options chosen = options_for(options, *options.profile, "demo");
        // The store's file is named after the module, so --module also decides which file is
        // looked for.
        const config_store store(chosen.profile_folder,
                                 path_to_utf8(locate_module_file(chosen.module_file).filename()));
        std::error_code error;
        if (std::filesystem::exists(store.file(), error)) {
            output.message("standin: the demo wants a fresh profile, and " +
                           path_to_utf8(store.file()) + " exists already");
            return usage_status;
        }
        return run_parsed(options, *options.profile, demo_script, "demo", "demo", output,
                          narration);
    }
    // By the time this object removes the folder, run_parsed() has returned and its session and
    // lock are gone.
    const temporary_profile profile;
    if (profile.folder().empty()) {
        output.message("standin: cannot create a temporary profile folder");
        return 1;
    }
    return run_parsed(options, path_to_utf8(profile.folder()), demo_script, "demo", "demo", output,
                      narration);
}

// The long page of --help without a command; help_command() without an operand prints a shorter
// one that leaves out the global options and script commands.
void write_help(std::ostream& help) {
    help << "usage: standin [OPTION]... COMMAND [ARGUMENT]...\n\n";
    for (const auto& line : wrap_text(program_description, help_width, "", ""))
        help << line << "\n";
    help << "\nOptions (before or after the command; also as --option=VALUE; -- ends them):\n";
    write_global_options(help);
    help << "\nCommands (standin help COMMAND shows the page of one):\n";
    write_command_list(help);
    help << "\nScript commands (one a line; # starts a comment; \"quotes\" hold spaces):\n";
    for (const auto& row : script_command_rows()) {
        // A usage too long for a line goes on at four spaces, short of its help text's six.
        for (const auto& line : wrap_text(command_usage(row), help_width, "  ", "    "))
            help << line << "\n";
        for (const auto& line : wrap_text(command_help(row), help_width - 1, "      ", "      "))
            help << line << "\n";
    }
    help << "\n";
    for (const auto& line :
         wrap_text("Exit status: " + std::string(exit_statuses), help_width, "", ""))
        help << line << "\n";
}

int help_command(const program_options&, const command_arguments& arguments, host_output&,
                 std::ostream& out) {
    if (arguments.operands.empty()) {
        out << "usage: standin [OPTION]... COMMAND [ARGUMENT]...\n\nCommands:\n";
        write_command_list(out);
        out << "\nstandin help COMMAND shows a command's page; standin --help shows the global\n"
               "options and the script commands.\n";
    } else {
        // The result is dereferenced at once, so the operand must already be known to name a
        // command.
        write_command_page(out, *find_command(arguments.operands.front()));
    }
    return 0;
}

// What runs each command of the command table.
struct command_run {
    std::string_view name;
    command_runner run;
};

// Each command that the parser accepts needs a row here: runner_of() gives null for a name without
// one, and program_main() calls what it gets.
constexpr command_run command_runs[] = {
    {"run", run_command},       {"demo", demo_command},       {"play", play_command},
    {"shell", shell_command},   {"follow", follow_command},   {"send", send_command},
    {"report", report_command}, {"history", history_command}, {"help", help_command},
};

command_runner runner_of(std::string_view name) {
    for (const auto& row : command_runs)
        if (row.name == name) return row.run;
    return nullptr;
}

}  // namespace

int program_main(std::span<const std::string> words, host_output& output, std::ostream& help) {
    const command_line line = read_command_line(words);
    if (!line.error.empty()) {
        output.message(line.error);
        return usage_status;
    }
    // Tested before the missing command, so that `standin --help` alone is no error. With a
    // command, as in `standin --help play`, the page of that command is shown and the command does
    // not run.
    if (line.global_flag("--help")) {
        if (line.command) {
            write_command_page(help, *line.command);
        } else {
            write_help(help);
        }
        return 0;
    }
    if (line.global_flag("--version")) {
        help << "standin " TALLYSCOPE_STANDIN_VERSION "\n";
        return 0;
    }
    if (!line.command) {
        output.message("standin: no command given (see standin --help)");
        return usage_status;
    }
    // The stream called `help` here becomes the commands' `out`, so JSON reports are written to it
    // too.
    return runner_of(line.command->name)(options_of(line), line.arguments, output, help);
}

}  // namespace tallyscope::standin
