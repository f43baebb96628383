#pragma once
// The one way a test starts a process (a bus, a player, a browser, Wine's programs, the stand-in
// itself, in a terminal or not): its output goes to files of a folder of the test's own or to a
// pipe the test reads, the test waits for it to be ready (a line it prints, or a name it takes on
// the bus) with a time limit, and it is ended by its process id when its guard goes, also when
// the test fails, and never by name. A private session bus per test, on which everything the test
// starts is put.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <sys/types.h>
#endif

namespace tallyscope::testing {

using namespace std::chrono_literals;

#if defined(_WIN32)
using process_id = DWORD;
#else
using process_id = pid_t;
#endif

// The status of a process ended as SIGKILL ends one: 128 plus the signal, as a shell tells it (on
// Windows the status it is ended with).
inline constexpr int killed_status = 128 + 9;

// Environment variables to set (a value) or to remove (nothing) for the process; the rest is the
// test's own.
using environment_changes = std::map<std::string, std::optional<std::string>>;
// Each of `entries` (NAME=VALUE) set in `changes`.
void add_variables(environment_changes& changes, const std::vector<std::string>& entries);

// What a process is ready for the test by: nothing, a line of its standard output (a pipe), or a
// name it takes on the session bus.
struct readiness {
    enum class by { started, line, bus_name };
    by kind = by::started;
    std::string text;
    std::chrono::milliseconds within = 60s;  // generous: the machine may be slow or loaded
};

struct child_options {
    std::filesystem::path input_file;  // else standard input is empty
    std::filesystem::path output_file;
    std::filesystem::path error_file;      // else standard error is the test's
    std::filesystem::path working_folder;  // else the test's
    environment_changes environment;
    readiness ready;
#if !defined(_WIN32)
    bool input_pipe = false;   // standard input from a pipe the test writes
    bool output_pipe = false;  // standard output to a pipe the test reads
    // A pseudo-terminal of its own, its controlling terminal, for its standard input, output and
    // error; the test types into it and reads what the program shows there.
    bool terminal = false;
    // The user it runs as (with that user's group and no others); else the test's.
    std::optional<uid_t> user;
    // A process group of its own, which ends with it, by the group's id: the helper processes of a
    // browser with the browser.
    bool own_group = false;

    // Standard output to a pipe the test reads, standard input from one when `input_pipe`.
    static child_options piped(bool input_pipe = false) {
        child_options options;
        options.input_pipe = input_pipe;
        options.output_pipe = true;
        return options;
    }
#endif
    // Standard output and error to files.
    static child_options to_files(std::filesystem::path output, std::filesystem::path errors) {
        child_options options;
        options.output_file = std::move(output);
        options.error_file = std::move(errors);
        return options;
    }
    // Run in `folder`, a folder of the test's own, with its standard output and error in
    // NAME.stdout and NAME.stderr there.
    static child_options in_folder(const std::filesystem::path& folder, const std::string& name) {
        child_options options = to_files(folder / (name + ".stdout"), folder / (name + ".stderr"));
        options.working_folder = folder;
        return options;
    }
};

class child_process {
  public:
    // Starts `command` (the program, found on the PATH unless it is a path, then its arguments)
    // and waits until it is ready; when it is not within the time, or cannot start, it is ended and
    // the failure thrown, with what it said on its standard error.
    child_process(const std::vector<std::string>& command, const child_options& options);
    // A process still running is ended by its id.
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    process_id id() const noexcept { return id_; }
    // Ends it as SIGKILL does (on Windows as the system's "end task" does); its status.
    int kill();
    // Waits for its end, as long as it takes: the exit status, or 128 plus the signal that ended
    // it.
    int wait();
    // The exit status once it ended of itself within `within`.
    std::optional<int> wait_exit(std::chrono::milliseconds within = 10s);
    // What it wrote to its output and error files; empty for a pipe, a device or where none was
    // given.
    std::string standard_output() const;
    std::string standard_error() const;

#if !defined(_WIN32)
    // Sends `signal`, then waits for the end: the status, as `wait` tells it.
    int end(int signal);
    void send_signal(int signal) const;
    // Writes to its standard input (a pipe, or the terminal's keys).
    void write(std::string_view bytes);
    void write_line(const std::string& line) { write(line + "\n"); }
    void close_input();
    // The next line of its standard output (a pipe), or nothing after `within`.
    std::optional<std::string> read_line(std::chrono::milliseconds within = 10s);
    // What its output (a pipe or the terminal) gave within `within`, empty when nothing came;
    // nothing once it is closed.
    std::optional<std::string> read_some(std::chrono::milliseconds within);
    // Whether the program has taken its terminal out of line mode, to read the keys one by one
    // (a line editor does, once it shows its prompt).
    bool terminal_takes_keys() const;
#endif

  private:
    enum class start_outcome { ready, ended, late };
    void start(const std::vector<std::string>& command, const child_options& options);
    start_outcome await(const readiness& ready);
    // The status of an end that the system reported.
    void ended(int status);

    std::filesystem::path output_file_;
    std::filesystem::path error_file_;
    process_id id_ = 0;
    bool ended_ = false;
    int status_ = 0;
#if defined(_WIN32)
    HANDLE process_ = nullptr;
#else
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    bool output_closed_ = false;
    bool own_group_ = false;
#endif
};

#if !defined(_WIN32)
// A dbus-daemon of the test's own; DBUS_SESSION_BUS_ADDRESS names it while it runs. With a
// folder, the bus is one that every user of the machine may connect to (a player that refuses to
// run as root is started as another user), set up by a configuration file written there.
class private_bus {
  public:
    explicit private_bus(const std::optional<std::filesystem::path>& open_in = std::nullopt);
    const std::string& address() const noexcept { return address_; }
    // The bus goes away, as when the user's session ends.
    void end() { daemon_.end(SIGTERM); }

  private:
    child_process daemon_;
    std::string address_;
};

// Whether `name` has an owner on the session bus.
bool bus_name_taken(const std::string& name);
#endif

// Whether the test runs under valgrind, which then runs the programs of the build it starts as
// well, many times slower: the tests of how time passes skip themselves there.
bool under_valgrind();

// The whole text of a file; empty when it cannot be read.
std::string file_text(const std::filesystem::path& file);
// Waits until `file` holds `text`; false after `within`.
bool wait_for_text(const std::filesystem::path& file, const std::string& text,
                   std::chrono::milliseconds within = 10s);

// A command run to its end: its standard output, error and exit status.
struct command_result {
    std::string output;
    std::string errors;
    int status;
};
// Runs `command` with `options` to its end; its output and error go to the options' files, or
// else to files of a folder of its own that is removed afterwards. A command that has not ended
// after `within` (when given) is ended, with the status SIGKILL gives.
command_result run_command(const std::vector<std::string>& command, child_options options = {},
                           std::optional<std::chrono::milliseconds> within = 30s);

}  // namespace tallyscope::testing
