#pragma once
// The processes a test starts (a bus, a player, a browser, the stand-in itself): each is ended by
// its process id when its guard goes, also when the test fails, and never by name; a test waits
// for a line it prints (a bus's address) with a time limit. A private session bus per test, on
// which everything the test starts is put.

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tallyscope::testing {

using namespace std::chrono_literals;

struct child_options {
    bool input_pipe = false;   // else standard input is /dev/null
    bool output_pipe = false;  // standard output to a pipe the test reads; else to `output_file`
    std::filesystem::path output_file;
    std::filesystem::path error_file;  // else standard error is the test's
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
    // Standard output and error to files, standard input from a pipe when `input_pipe`.
    static child_options to_files(std::filesystem::path output, std::filesystem::path errors,
                                  bool input_pipe = false) {
        child_options options;
        options.input_pipe = input_pipe;
        options.output_file = std::move(output);
        options.error_file = std::move(errors);
        return options;
    }
};

class child_process {
  public:
    child_process(const std::vector<std::string>& command, const child_options& options);
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    pid_t pid() const noexcept { return pid_; }
    // Writes a line to its standard input.
    void write_line(const std::string& line);
    void close_input();
    // The next line of its standard output (a pipe), or nothing after `within`.
    std::optional<std::string> read_line(std::chrono::milliseconds within = 10s);
    // Sends `signal`, then waits for the end: the exit status, -1 for a death by a signal.
    int end(int signal);
    // The exit status once it ended of itself within `within`.
    std::optional<int> wait_exit(std::chrono::milliseconds within = 10s);

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    bool own_group_ = false;
    bool ended_ = false;
};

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

// Whether the test runs under valgrind, which then runs the follower too, many times slower: the
// tests of how time passes skip themselves there.
bool under_valgrind();

// The whole text of a file; empty when it cannot be read.
std::string file_text(const std::filesystem::path& file);
// Waits until `file` holds `text`; false after `within`.
bool wait_for_text(const std::filesystem::path& file, const std::string& text,
                   std::chrono::milliseconds within = 10s);

// Runs a command to its end: its standard output and exit status.
struct command_result {
    std::string output;
    std::string errors;
    int status;
};
command_result run_command(const std::vector<std::string>& command);

}  // namespace tallyscope::testing
