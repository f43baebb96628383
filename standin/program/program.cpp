#include "program.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>

#include "demo_script.h"
#include "follow_session.h"
#if defined(TALLYSCOPE_HAVE_SQLITE)
#include "history_command.h"
#endif
#include "host.h"
#include "play_command.h"
#include "profile_lock.h"
#include "report_command.h"
#include "script_runner.h"
#include "shell_session.h"
#include "text_conversions.h"

namespace tallyscope::standin {

namespace {

constexpr int usage_status = 2;

struct program_options {
    std::optional<std::string> profile;
    std::optional<std::string> module;
    std::optional<std::string> host_version;
    std::optional<std::string> real_time;  // a switch: present or not
    // Present (and empty) when given: the option takes no value.
    std::optional<std::string> no_history;
};

struct program_command {
    std::string_view name;
    std::string_view arguments;
    std::size_t argument_count;
    int (*run)(const program_options& options, std::span<const std::string> arguments,
               host_output& output, std::ostream& out);
    std::string_view help;
    bool more_arguments = false;  // any number beyond argument_count
};

struct option_row {
    std::string_view name;
    std::string_view value;  // empty for a switch, which takes no value
    std::optional<std::string> program_options::*field;
    std::string_view help;
};

// Where the profile is when no --profile is given, and what it is made from (see default_profile).
#if defined(_WIN32)
#define STANDIN_DEFAULT_PROFILE "%APPDATA%\\tallyscope-standin"
#define STANDIN_PROFILE_VARIABLES "APPDATA"
#else
#define STANDIN_DEFAULT_PROFILE \
    "$XDG_CONFIG_HOME/tallyscope-standin, or ~/.config/tallyscope-standin"
#define STANDIN_PROFILE_VARIABLES "XDG_CONFIG_HOME or HOME"
#endif

constexpr option_row option_rows[] = {
    {"--profile", "DIR", &program_options::profile,
     "The profile folder; its configuration store is DIR/configuration/foo_tallyscope.dll.cfg. "
     "Default: " STANDIN_DEFAULT_PROFILE ". The module is told the path exactly as given."},
    {"--module", "PATH", &program_options::module,
     "The module file to load. Default: foo_tallyscope.dll beside the standin program."},
    {"--host-version", "TEXT", &program_options::host_version,
     "The version text the host reports. Default: " TALLYSCOPE_STANDIN_VERSION "."},
    {"--real-time", "", &program_options::real_time,
     "Host time is real time: wait N takes N seconds. On Windows the module then talks to the "
     "system itself: its timer ticks through the message loop, its confirmation boxes are real "
     "windows, and the clock and the version record are the system's (clock and os fail)."},
    {"--no-history", "", &program_options::no_history,
     "Records nothing of this command in the profile's listening history, DIR/history.sqlite."},
};

std::string default_profile() {
#if defined(_WIN32)
    // Through the wide environment: the narrow one holds only what the ANSI code page can.
    if (const wchar_t* appdata = _wgetenv(L"APPDATA"); appdata && *appdata)
        return path_to_utf8(std::filesystem::path(appdata) / "tallyscope-standin");
#else
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return (std::filesystem::path(config) / "tallyscope-standin").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".config" / "tallyscope-standin").string();
#endif
    return {};
}

host_options options_for(const program_options& options, const std::string& profile,
                         std::string_view command) {
    host_options result;
    result.module_file = options.module ? path_from_utf8(*options.module)
                                        : executable_directory() / "foo_tallyscope.dll";
    result.profile_folder = path_from_utf8(profile);
    result.profile_path = profile;
    result.version_text = options.host_version.value_or(TALLYSCOPE_STANDIN_VERSION);
    result.real_time = options.real_time.has_value();
    result.program_command = command;
    result.keep_history = !options.no_history;
    return result;
}

// The profile held for the rest of the run; nothing, and `output` told why, when another program
// holds it or it cannot be locked.
std::unique_ptr<profile_lock> hold_profile(const std::string& profile, host_output& output) {
    try {
        return std::make_unique<profile_lock>(path_from_utf8(profile));
    } catch (const profile_busy& busy) {
        output.message("standin: the profile " + profile + " is " + busy.what() +
                       "; nothing was done");
    } catch (const file_error& failure) {
        output.message("standin: cannot lock the profile " + profile + ": " + failure.what());
    }
    return nullptr;
}

int run_parsed(const program_options& options, const std::string& profile, std::string_view text,
               std::string_view file_name, std::string_view command, host_output& output) {
    const parsed_script script = parse_script(text);
    if (!script.errors.empty()) {
        report_script_errors(output, script, file_name);
        return usage_status;
    }
    const auto lock = hold_profile(profile, output);
    if (!lock) return 1;
    host session_host(options_for(options, profile, command), output);
    return run_script(session_host, script, file_name);
}

std::optional<std::string> read_text(const std::string& file, host_output& output) {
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
    return run_parsed(options, *profile, *text, arguments[0], "run", output);
}

int play_command(const program_options& options, std::span<const std::string> arguments,
                 host_output& output, std::ostream&) {
    const auto profile = chosen_profile(options, output);
    if (!profile) return usage_status;
    const auto lock = hold_profile(*profile, output);
    if (!lock) return 1;
    return play_files(options_for(options, *profile, "play"), arguments, output);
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
    const auto lock = hold_profile(*profile, output);
    if (!lock) return 1;
    return show_reports(options_for(options, *profile, "report"), arguments, output, out);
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
        return run_parsed(options, *options.profile, demo_script, "demo", "demo", output);
    }
    const temporary_profile profile;
    if (profile.folder().empty()) {
        output.message("standin: cannot create a temporary profile folder");
        return 1;
    }
    return run_parsed(options, path_to_utf8(profile.folder()), demo_script, "demo", "demo", output);
}

constexpr program_command program_commands[] = {
    {"run", "FILE", 1, run_command,
     "Runs the session script FILE against the module, with the profile's configuration store."},
    {"demo", "", 0, demo_command,
     "Runs the built-in demonstration session on a fresh temporary profile (or on --profile DIR, "
     "which must not hold a store yet)."},
    {"play", "PATH...", 1, play_command,
     "Plays audio files, and the audio files in folders at any depth, to their end one after "
     "another in host time, then writes the nine reports. Exit status 3 when a path gave a file "
     "that could not be played (standard error says which and why) and the rest played.",
     true},
    {"shell", "", 0, shell_command,
     "An interactive session in real time: script commands typed with line editing, history and "
     "Tab completion; confirmation boxes are asked in the terminal. help lists the commands; "
     "quit, Ctrl-D or Ctrl-C ends the session and saves the store."},
    {"follow", "[--player NAME] [--save-every SECONDS]", 0, follow_command,
     "A session in real time that follows an MPRIS player on the session bus (the first one, or "
     "the one whose bus name ends in NAME) and counts what it plays. Typed lines take menu, "
     "answer and help; standin send runs menu commands from elsewhere. The store is saved every "
     "SECONDS (300) and at the end: SIGTERM, SIGINT, SIGHUP or the end of the input.",
     true},
    {"send", "[MENU-PATH [yes|no]]", 0, send_command,
     "Runs the menu command at MENU-PATH in the running standin follow, over the session bus, "
     "and writes its console lines to standard output; yes or no answers the confirmation box it "
     "shows (No when not given). Without a path, shows the follower's menu.",
     true},
    {"report", report_usage, 0, report_command, report_help, true},
    {"history", history_usage, 0, history_command, history_help, true},
};

// `text` as lines of at most 78 characters, each indented by six spaces.
void write_wrapped(std::ostream& out, std::string_view text) {
    constexpr std::size_t width = 78;
    constexpr std::string_view indent = "      ";
    std::string line(indent);
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        if (line.size() > indent.size() && line.size() + 1 + word.size() > width) {
            out << line << "\n";
            line = indent;
        }
        if (line.size() > indent.size()) line += ' ';
        line += word;
    }
    out << line << "\n";
}

void write_entry(std::ostream& out, std::string_view heading, std::string_view text) {
    out << "  " << heading << "\n";
    write_wrapped(out, text);
}

void write_help(std::ostream& help) {
    help << "usage: standin [OPTION VALUE]... COMMAND [ARGUMENT]...\n\n"
            "Runs the Tallyscope module foo_tallyscope.dll in a stand-in for its player\n"
            "host. The console goes to standard output, one line per line; the host's own\n"
            "messages go to standard error.\n\nOptions (before the command; also as "
            "--option=VALUE):\n";
    for (const auto& row : option_rows)
        write_entry(help,
                    std::string(row.name) + (row.value.empty() ? "" : " ") + std::string(row.value),
                    row.help);
    write_entry(help, "--help", "Shows this text.");
    write_entry(help, "--version", "Shows the stand-in's version.");
    help << "\nCommands:\n";
    for (const auto& row : program_commands)
        write_entry(
            help,
            std::string(row.name) + (row.arguments.empty() ? "" : " ") + std::string(row.arguments),
            row.help);
    help << "\nScript commands (one a line; # starts a comment; \"quotes\" hold spaces):\n";
    for (const auto& row : script_command_rows()) write_entry(help, command_usage(row), row.help);
    help << "\nExit status: 0 when all went well, 1 when the session could not do what it\n"
            "was asked (see standard error), 2 for a usage error or a script line that\n"
            "cannot be read, 3 when play skipped a path and played the rest.\n";
}

}  // namespace

int program_main(std::span<const std::string> words, host_output& output, std::ostream& help) {
    program_options options;
    std::size_t next = 0;
    for (; next < words.size() && words[next].starts_with("-"); ++next) {
        const std::string& word = words[next];
        if (word == "--help" || word == "-h") {
            write_help(help);
            return 0;
        }
        if (word == "--version") {
            help << "standin " TALLYSCOPE_STANDIN_VERSION "\n";
            return 0;
        }
        const std::size_t equals = word.find('=');
        const std::string_view name = std::string_view(word).substr(0, equals);
        const auto row = std::find_if(std::begin(option_rows), std::end(option_rows),
                                      [&](const option_row& r) { return r.name == name; });
        if (row == std::end(option_rows)) {
            output.message("standin: unknown option " + std::string(name) +
                           " (see standin --help)");
            return usage_status;
        }
        if (row->value.empty()) {
            if (equals != std::string::npos) {
                output.message("standin: " + std::string(name) + " takes no value");
                return usage_status;
            }
            options.*(row->field) = std::string();
            continue;
        }
        if (equals == std::string::npos && next + 1 >= words.size()) {
            output.message("standin: " + std::string(name) + " needs a " + std::string(row->value));
            return usage_status;
        }
        options.*(row->field) =
            equals == std::string::npos ? words[++next] : word.substr(equals + 1);
    }
    if (next >= words.size()) {
        output.message("standin: no command given (see standin --help)");
        return usage_status;
    }
    const auto command =
        std::find_if(std::begin(program_commands), std::end(program_commands),
                     [&](const program_command& row) { return row.name == words[next]; });
    if (command == std::end(program_commands)) {
        output.message("standin: unknown command " + words[next] + " (see standin --help)");
        return usage_status;
    }
    const auto arguments = words.subspan(next + 1);
    if (arguments.size() < command->argument_count ||
        (arguments.size() > command->argument_count && !command->more_arguments)) {
        output.message("standin: usage: standin [OPTION VALUE]... " + std::string(command->name) +
                       (command->arguments.empty() ? "" : " ") + std::string(command->arguments));
        return usage_status;
    }
    return command->run(options, arguments, output, help);
}

}  // namespace tallyscope::standin
