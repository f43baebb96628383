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

#include "command_line.h"
#include "demo_script.h"
#include "follow_session.h"
#if defined(TALLYSCOPE_HAVE_SQLITE)
#include "history_command.h"
#endif
#include "host.h"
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

struct program_command {
    std::string_view name;
    std::string_view arguments;
    std::size_t argument_count;
    int (*run)(const program_options& options, std::span<const std::string> arguments,
               host_output& output, std::ostream& out);
    std::string_view help;
    bool more_arguments = false;  // any number beyond argument_count
    // Words after the command that begin with - and are no option of the program's are its own
    // options, passed to it with its arguments.
    bool own_options = false;
};

#if defined(_WIN32)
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
    result.module_file = options.module ? path_from_utf8(*options.module)
                                        : executable_directory() / "foo_tallyscope.dll";
    result.profile_folder = path_from_utf8(profile);
    result.profile_path = profile;
    result.version_text = options.host_version.value_or(TALLYSCOPE_STANDIN_VERSION);
    result.real_time = options.real_time;
    result.program_command = command;
    result.keep_history = !options.no_history;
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
    const parsed_script script = parse_script(text);
    if (!script.errors.empty()) {
        report_script_errors(output, script, file_name);
        return usage_status;
    }
    const auto lock = hold_profile(profile, output);
    if (!lock) return 1;
    host session_host(options_for(options, profile, command), output);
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
    if (std::filesystem::is_directory(path, status_error)) {
        output.message("standin: cannot read " + file + ": it is a folder");
        return std::nullopt;
    }
    // Read to its end or not at all: a script cut short by a failing disk does not run either.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char piece[4096];
    while (in) {
        in.read(piece, sizeof piece);
        text.append(piece, static_cast<std::size_t>(in.gcount()));
    }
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
    std::string profile = options.profile.value_or(default_profile());
    if (!profile.empty()) return profile;
    output.message("standin: no profile folder: give --profile, or set " STANDIN_PROFILE_VARIABLES);
    return std::nullopt;
}

int run_command(const program_options& options, std::span<const std::string> arguments,
                host_output& output, std::ostream&) {
    const auto profile = chosen_profile(options, output);
    if (!profile) return usage_status;
    const auto text = read_text(arguments[0], output);
    if (!text) return usage_status;
    return run_parsed(options, *profile, *text,
                      arguments[0] == "-" ? standard_input_name : arguments[0], "run", output);
}

int play_command(const program_options& options, std::span<const std::string> arguments,
                 host_output& output, std::ostream&) {
    const auto profile = chosen_profile(options, output);
    if (!profile) return usage_status;
    const play_list list = gather_files(arguments, output);
    if (!list.any_readable) return 1;
    const auto lock = hold_profile(*profile, output);
    if (!lock) return 1;
    return play_files(options_for(options, *profile, "play"), list, output);
}

int shell_command(const program_options& options, std::span<const std::string>, host_output& output,
                  std::ostream&) {
    const auto profile = chosen_profile(options, output);
    if (!profile) return usage_status;
    const auto lock = hold_profile(*profile, output);
    if (!lock) return 1;
    return run_shell(options_for(options, *profile, "shell"), output);
}

// The longest --save-every: a year.
constexpr std::uint64_t longest_save_interval = 366ULL * 24 * 3600;

// follow's own options, after the command: --player NAME, --save-every SECONDS (also as
// --option=VALUE). Nothing, and `output` told why, when they cannot be read.
std::optional<follow_options> read_follow_options(std::span<const std::string> arguments,
                                                  host_output& output) {
    follow_options follow;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        if (name != "--player" && name != "--save-every") {
            output.message("standin: follow: unknown argument " + word +
                           " (usage: standin follow [--player NAME] [--save-every SECONDS])");
            return std::nullopt;
        }
        if (equals == std::string::npos && i + 1 >= arguments.size()) {
            output.message("standin: follow: " + name + " needs a " +
                           (name == "--player" ? "NAME" : "SECONDS"));
            return std::nullopt;
        }
        const std::string value =
            equals == std::string::npos ? arguments[++i] : word.substr(equals + 1);
        if (name == "--player") {
            if (value.empty()) {
                output.message("standin: follow: --player needs a name that is not empty");
                return std::nullopt;
            }
            follow.player = value;
            continue;
        }
        std::uint64_t seconds = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), seconds);
        if (error != std::errc() || end != value.data() + value.size() || seconds == 0 ||
            seconds > longest_save_interval) {
            output.message(
                "standin: follow: --save-every takes a whole number of seconds from 1 "
                "to " +
                std::to_string(longest_save_interval) + ", not \"" + value + "\"");
            return std::nullopt;
        }
        follow.save_every_seconds = seconds;
    }
    return follow;
}

int follow_command(const program_options& options, std::span<const std::string> arguments,
                   host_output& output, std::ostream&) {
    const auto follow = read_follow_options(arguments, output);
    if (!follow) return usage_status;
    const auto profile = chosen_profile(options, output);
    if (!profile) return usage_status;
    const auto lock = hold_profile(*profile, output);
    if (!lock) return 1;
    return run_follow(options_for(options, *profile, "follow"), *follow, output);
}

int send_command(const program_options&, std::span<const std::string> arguments,
                 host_output& output, std::ostream&) {
    return send_to_follower(arguments, output);
}

int report_command(const program_options& options, std::span<const std::string> arguments,
                   host_output& output, std::ostream& out) {
    const auto profile = chosen_profile(options, output);
    if (!profile) return usage_status;
    const auto request = read_report_request(arguments, output);
    if (!request) return usage_status;
    if (!look_finds_profile(path_from_utf8(*profile), "report", output)) return 1;
    // A follower that holds the profile is asked for its module's reports as they stand.
    int status = 1;
    const auto lock = hold_profile(
        *profile, output,
        [&]() -> std::optional<int> {
            const auto printed =
                reports_of_follower(path_from_utf8(*profile), request->names, output);
            if (!printed) return std::nullopt;
            write_reports(*request, *printed, output, out);
            return 0;
        },
        &status);
    if (!lock) return status;
    return show_reports(options_for(options, *profile, "report"), *request, output, out);
}

#if defined(TALLYSCOPE_HAVE_SQLITE)
int history_command(const program_options& options, std::span<const std::string> arguments,
                    host_output& output, std::ostream& out) {
    const auto profile = chosen_profile(options, output);
    if (!profile) return usage_status;
    return show_history(*profile, arguments, output, out);
}
#else
constexpr const char* history_usage = "[OPTION]...";
constexpr const char* history_help =
    "Shows the profile's listening history; this build keeps none (it was made without SQLite).";

int history_command(const program_options&, std::span<const std::string>, host_output& output,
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
        for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
            auto candidate = base / ("tallyscope-demo-" + std::to_string(random() % 1000000000));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) folder_ = candidate;
        }
    }
    temporary_profile(const temporary_profile&) = delete;
    temporary_profile& operator=(const temporary_profile&) = delete;
    ~temporary_profile() {
        std::error_code error;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
    }
    const std::filesystem::path& folder() const noexcept { return folder_; }

  private:
    std::filesystem::path folder_;
};

int demo_command(const program_options& options, std::span<const std::string>, host_output& output,
                 std::ostream&) {
    const auto narration =
        options.quiet ? std::vector<script_comment>() : script_comments(demo_script);
    if (options.profile) {
        const host_options chosen = options_for(options, *options.profile, "demo");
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
    const temporary_profile profile;
    if (profile.folder().empty()) {
        output.message("standin: cannot create a temporary profile folder");
        return 1;
    }
    return run_parsed(options, path_to_utf8(profile.folder()), demo_script, "demo", "demo", output,
                      narration);
}

constexpr program_command program_commands[] = {
    {"run", "FILE", 1, run_command,
     "Runs the session script FILE against the module, with the profile's configuration store. "
     "A FILE of - reads the script from standard input."},
    {"demo", "", 0, demo_command,
     "Runs the built-in demonstration session on a fresh temporary profile (or on --profile DIR, "
     "which must not hold a store yet). The comments of its script are written to standard error "
     "as it reaches them, to tell what happens; --quiet leaves them out."},
    {"play", "PATH...", 1, play_command,
     "Plays audio files, and the audio files in folders at any depth, to their end one after "
     "another in host time, then writes the nine reports. The averages leave out the last track "
     "played: the module takes a track into them when the next one starts. Exit status 3 when a "
     "path gave a file "
     "that could not be played (standard error says which and why) and the rest played; status 1, "
     "and no session, when none of the paths can be read.",
     true},
    {"shell", "", 0, shell_command,
     "An interactive session in real time: script commands typed with line editing, history and "
     "Tab completion; confirmation boxes are asked in the terminal. help lists the commands; "
     "quit, Ctrl-D, a hang-up or SIGTERM ends the session and saves the store. Ctrl-C drops the "
     "line being typed, stops a wait and answers No to a question."},
    {"follow", "[--player NAME] [--save-every SECONDS]", 0, follow_command,
     "A session in real time that follows an MPRIS player on the session bus (the first one, or "
     "the one whose bus name ends in NAME) and counts what it plays. Typed lines take menu, "
     "answer and help; standin send runs menu commands from elsewhere. The store is saved every "
     "SECONDS (300) and at the end: SIGTERM, SIGINT, SIGHUP or the end of the input.",
     true, true},
    {"send", "[MENU-PATH [yes|no]]", 0, send_command,
     "Runs the menu command at MENU-PATH in the running standin follow, over the session bus, "
     "and writes its console lines to standard output; yes or no answers the confirmation box it "
     "shows (No when not given). Without a path, shows the follower's menu.",
     true},
    {"report", report_usage, 0, report_command, report_help, true, true},
    {"history", history_usage, 0, history_command, history_help, true, true},
};

const program_command* find_program_command(std::string_view name) {
    for (const auto& row : program_commands)
        if (row.name == name) return &row;
    return nullptr;
}

void write_entry(std::ostream& out, std::string_view heading, std::string_view text) {
    out << "  " << heading << "\n";
    for (const auto& line : wrap_text(text, help_width - 1, "      ", "      "))
        out << line << "\n";
}

void write_help(std::ostream& help) {
    help << "usage: standin [OPTION]... COMMAND [ARGUMENT]...\n\n"
            "Runs the Tallyscope module foo_tallyscope.dll in a stand-in for its player\n"
            "host. The console goes to standard output, one line per line; the host's own\n"
            "messages go to standard error.\n\nOptions (before or after the command; also as "
            "--option=VALUE; -- ends them):\n";
    for (const auto& row : option_rows()) {
        std::string heading = row.short_name ? std::string{'-', row.short_name, ',', ' '} : "";
        heading += row.name;
        if (!row.value.empty()) heading += " " + std::string(row.value);
        write_entry(help, heading, row.help);
    }
    help << "\nCommands:\n";
    for (const auto& row : program_commands)
        write_entry(
            help,
            std::string(row.name) + (row.arguments.empty() ? "" : " ") + std::string(row.arguments),
            row.help);
    help << "\nScript commands (one a line; # starts a comment; \"quotes\" hold spaces):\n";
    for (const auto& row : script_command_rows())
        write_entry(help, command_usage(row), command_help(row));
    help << "\nExit status: 0 when all went well, 1 when the session could not do what it\n"
            "was asked (see standard error), 2 for a usage error or a script line that\n"
            "cannot be read, 3 when play skipped a path and played the rest.\n";
}

}  // namespace

int program_main(std::span<const std::string> words, host_output& output, std::ostream& help) {
    const command_line line = read_command_line(words, [](std::string_view name) {
        const program_command* row = find_program_command(name);
        return row && row->own_options;
    });
    if (!line.error.empty()) {
        output.message(line.error);
        return usage_status;
    }
    if (line.options.help) {
        write_help(help);
        return 0;
    }
    if (line.options.version) {
        help << "standin " TALLYSCOPE_STANDIN_VERSION "\n";
        return 0;
    }
    if (line.operands.empty()) {
        output.message("standin: no command given (see standin --help)");
        return usage_status;
    }
    const std::string& name = line.operands.front();
    const program_command* command = find_program_command(name);
    if (!command) {
        output.message("standin: unknown command " + name + " (see standin --help)");
        return usage_status;
    }
    const auto arguments = std::span<const std::string>(line.operands).subspan(1);
    if (arguments.size() < command->argument_count ||
        (arguments.size() > command->argument_count && !command->more_arguments)) {
        output.message("standin: usage: standin [OPTION]... " + std::string(command->name) +
                       (command->arguments.empty() ? "" : " ") + std::string(command->arguments));
        return usage_status;
    }
    return command->run(line.options, arguments, output, help);
}

}  // namespace tallyscope::standin
