// The test's processes on a POSIX system, started by posix_spawn (quick also from a large test
// process), in a pseudo-terminal where asked, as another user through setpriv.

#include "processes.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace tallyscope::testing {

namespace {

namespace fs = std::filesystem;

// Standard output to a pipe, standard error nowhere: the daemon's notes (that it cannot raise its
// limit of open files, say) are no part of a test.
child_options quiet_piped() {
    child_options options = child_options::piped();
    options.error_file = "/dev/null";
    return options;
}

// A session bus's configuration, as Debian's own, but open to every user.
constexpr const char* open_bus_configuration = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

std::vector<std::string> bus_command(const std::optional<fs::path>& open_in) {
    // The address goes to descriptor 1, the pipe from which private_bus reads its first line.
    std::vector<std::string> command = {"dbus-daemon", "--nofork", "--print-address=1"};
    if (!open_in) {
        command.push_back("--session");
        return command;
    }
    const auto configuration = *open_in / "bus.conf";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the daemon starts.
    std::ofstream(configuration) << open_bus_configuration;
    command.push_back("--config-file=" + configuration.string());
    return command;
}

// The test's environment with `changes` made.
std::vector<std::string> environment_with(const environment_changes& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        // A changed name is left out here and added below, so it never occurs twice; one whose
        // change holds no value stays out, which removes it.
        if (!changes.contains(std::string(text.substr(0, text.find('=')))))
            result.emplace_back(text);
    }
    for (const auto& [name, value] : changes)
        if (value) result.push_back(name + "=" + *value);
    return result;
}

// The pointers lead into the strings of `words`, which must stay alive and unchanged until the
// spawn. The null at the end is what argv and envp need.
std::vector<char*> pointers_to(std::vector<std::string>& words) {
    std::vector<char*> result;
    for (auto& word : words) result.push_back(word.data());
    result.push_back(nullptr);
    return result;
}

// `command` run as `user`, with that user's group and no others.
std::vector<std::string> as_user(uid_t user, const std::vector<std::string>& command) {
    const passwd* entry = getpwuid(user);
    if (!entry) throw std::runtime_error("no user " + std::to_string(user));
    std::vector<std::string> words = {"setpriv", "--reuid=" + std::to_string(user),
                                      "--regid=" + std::to_string(entry->pw_gid), "--clear-groups",
                                      "--"};
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

// The posix_spawn functions return their error number instead of setting errno, so it is passed in
// here.
void check(int failed, const char* what) {
    if (failed) throw std::system_error(failed, std::generic_category(), what);
}

// A pseudo-terminal's controller end, and the path of the terminal it drives.
std::pair<int, std::string> new_terminal() {
    // O_NOCTTY keeps the terminal from becoming the test process's own, and O_CLOEXEC keeps the
    // controller out of started programs.
    const int controller = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controller < 0) throw std::system_error(errno, std::generic_category(), "posix_openpt");
    char name[128];
    if (grantpt(controller) != 0 || unlockpt(controller) != 0 ||
        ptsname_r(controller, name, sizeof name) != 0) {
        close(controller);
        throw std::runtime_error("cannot set up a pseudo-terminal");
    }
    return {controller, name};
}

// The file actions and attributes of a start, released however the start ends.
struct spawn_plan {
    spawn_plan() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~spawn_plan() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    spawn_plan(const spawn_plan&) = delete;
    spawn_plan& operator=(const spawn_plan&) = delete;

    void open(int descriptor, const fs::path& file, int flags) {
        check(posix_spawn_file_actions_addopen(&actions, descriptor, file.c_str(), flags, 0644),
              "posix_spawn_file_actions_addopen");
    }
    void write_to(int descriptor, const fs::path& file) {
        open(descriptor, file, O_WRONLY | O_CREAT | O_TRUNC);
    }
    void duplicate(int from, int to) {
        check(posix_spawn_file_actions_adddup2(&actions, from, to),
              "posix_spawn_file_actions_adddup2");
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

}  // namespace

// Plans the child's descriptors, folder, group and session, then spawns it. File actions run in
// the child in the order they were added, so that order matters below.
void child_process::start(const std::vector<std::string>& command, const child_options& options) {
    std::vector<std::string> words = options.user ? as_user(*options.user, command) : command;
    std::vector<std::string> variables = environment_with(options.environment);
    auto argv = pointers_to(words);
    auto envp = pointers_to(variables);
    spawn_plan plan;
    short flags = 0;

    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (options.terminal) {
        // A session of its own, whose controlling terminal the terminal becomes as it is opened.
        auto [controller, terminal] = new_terminal();
        // One descriptor serves both directions; close_input and the destructor compare the two
        // members so as not to close it twice.
        input_ = output_ = controller;
        flags |= POSIX_SPAWN_SETSID;
        // The first terminal opened by a session leader without one becomes its controlling
        // terminal, so this open comes first and the other two streams are copies of it.
        plan.open(STDIN_FILENO, terminal, O_RDWR);
        plan.duplicate(STDIN_FILENO, STDOUT_FILENO);
        plan.duplicate(STDIN_FILENO, STDERR_FILENO);
    } else {
        if (options.input_pipe) {
            // Both ends close on exec, but the copy made by dup2 does not. The child thus keeps
            // only its standard input and sees its end once the test closes input[1].
            if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
            input_ = input[1];
            plan.duplicate(input[0], STDIN_FILENO);
        } else {
            plan.open(STDIN_FILENO, options.input_file.empty() ? "/dev/null" : options.input_file,
                      O_RDONLY);
        }
        if (options.output_pipe) {
            if (pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
            output_ = output[0];
            plan.duplicate(output[1], STDOUT_FILENO);
        } else {
            plan.write_to(STDOUT_FILENO,
                          options.output_file.empty() ? "/dev/null" : options.output_file);
        }
        // Without an error file the child inherits the test's own standard error.
        if (!options.error_file.empty()) plan.write_to(STDERR_FILENO, options.error_file);
    }
    // Added after the opens, so relative file names are resolved in the test's folder and not in
    // the child's working folder.
    if (!options.working_folder.empty())
        check(posix_spawn_file_actions_addchdir_np(&plan.actions, options.working_folder.c_str()),
              "posix_spawn_file_actions_addchdir_np");
    own_group_ = options.own_group;
    if (own_group_) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 means a new group numbered as the child's own id, which is why a signal to -id_
        // reaches the whole group.
        posix_spawnattr_setpgroup(&plan.attributes, 0);
    }
    posix_spawnattr_setflags(&plan.attributes, flags);

    const int failed =
        posix_spawnp(&id_, argv[0], &plan.actions, &plan.attributes, argv.data(), envp.data());
    // The child's ends are closed whether or not the spawn worked. While the test held output[1]
    // open, reading the pipe would never reach its end.
    for (const int end : {input[0], output[1]})
        if (end >= 0) close(end);
    if (failed) {
        // The constructor fails with this exception, so the destructor will not run and the test's
        // ends are closed here.
        close_input();
        if (output_ >= 0) close(output_);
        throw std::system_error(failed, std::generic_category(), "cannot start " + words[0]);
    }
}

child_process::~child_process() {
    // A running child is killed and waited for, so that no zombie is left behind.
    if (!ended_) kill();
    // Whatever is left of its group ends with it.
    if (own_group_) ::kill(-id_, SIGKILL);
    if (input_ != output_) close_input();
    if (output_ >= 0) close(output_);
}

void child_process::write(std::string_view bytes) {
    // A write that takes only part of the bytes counts as a failure too.
    if (input_ < 0 ||
        ::write(input_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("cannot write to the process");
}

// With a terminal the descriptor stays open for reading; only the input side is given up, and a
// later write throws.
void child_process::close_input() {
    if (input_ >= 0 && input_ != output_) close(input_);
    input_ = -1;
}

// An empty string means that nothing came in time, nullopt that the output is closed; callers rely
// on the difference.
std::optional<std::string> child_process::read_some(std::chrono::milliseconds within) {
    pollfd ready{output_, POLLIN, 0};
    // A negative wait becomes 0, since poll would take it as no limit at all.
    if (poll(&ready, 1, static_cast<int>(std::max(within, 0ms).count())) <= 0) return "";
    char buffer[4096];
    const ssize_t got = read(output_, buffer, sizeof buffer);
    // A pipe ends with 0, while a terminal's controller reports an error once the other side is
    // closed; both count as closed.
    if (got <= 0) {
        output_closed_ = true;  // the program and all it started have let go of it
        return std::nullopt;
    }
    return std::string(buffer, static_cast<std::size_t>(got));
}

// Collects pieces in pending_ until a newline is there and returns the line without it. What
// follows the newline, or a line cut off by the deadline, stays for the next call.
std::optional<std::string> child_process::read_line(std::chrono::milliseconds within) {
    const auto end_time = std::chrono::steady_clock::now() + within;
    for (;;) {
        const auto newline = pending_.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end_time - std::chrono::steady_clock::now());
        // Checked after pending_, so a wait of zero still returns a line that was read earlier.
        if (left <= 0ms) return std::nullopt;
        const auto got = read_some(left);
        if (!got) return std::nullopt;
        pending_ += *got;
    }
}

bool child_process::terminal_takes_keys() const {
    // The controller's side of a pseudo-terminal reads the modes of its terminal.
    termios modes{};
    // Programs that take single keys switch the terminal's line mode (ICANON) off; a failed query
    // counts as not ready.
    return tcgetattr(output_, &modes) == 0 && (modes.c_lflag & ICANON) == 0;
}

void child_process::send_signal(int signal) const {
    // Once the child has been waited for, the system may give its id to another process, so
    // nothing is sent then.
    if (!ended_) ::kill(own_group_ ? -id_ : id_, signal);
}

int child_process::end(int signal) {
    send_signal(signal);
    // Waits without a limit, so a program that ignores the signal holds up the caller.
    return wait();
}

int child_process::kill() { return end(SIGKILL); }

namespace {
// An ordinary exit gives its code and a signal 128 plus its number, as in a shell: SIGKILL (9)
// gives 137.
int status_of(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }
}  // namespace

int child_process::wait() {
    if (ended_) return status_;
    int raw = 0;
    // A signal to the test process can interrupt the wait, which is then simply taken up again.
    while (waitpid(id_, &raw, 0) < 0 && errno == EINTR) {
    }
    ended(status_of(raw));
    return status_;
}

std::optional<int> child_process::wait_exit(std::chrono::milliseconds within) {
    const auto end_time = std::chrono::steady_clock::now() + within;
    for (;;) {
        if (ended_) return status_;
        int raw = 0;
        // With WNOHANG waitpid returns 0 while the child runs. The deadline is checked afterwards,
        // so a wait of 0ms asks exactly once.
        if (waitpid(id_, &raw, WNOHANG) == id_) {
            ended(status_of(raw));
            return status_;
        }
        if (std::chrono::steady_clock::now() >= end_time) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

private_bus::private_bus(const std::optional<fs::path>& open_in)
    : daemon_(bus_command(open_in), quiet_piped()) {
    // The daemon prints its address once it is listening, so this read also waits until the bus
    // can be used.
    const auto line = daemon_.read_line();
    if (!line || line->empty()) throw std::runtime_error("dbus-daemon gave no address");
    address_ = *line;
    // Set in the test process itself, so programs started later inherit it, unless their own
    // environment changes replace it.
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

bool bus_name_taken(const std::string& name) {
    const auto asked = run_command({"dbus-send", "--session", "--print-reply",
                                    "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus.NameHasOwner", "string:" + name});
    // A dbus-send that fails, for instance for want of a bus, counts as the name not being taken.
    return asked.status == 0 && asked.output.find("boolean true") != std::string::npos;
}

}  // namespace tallyscope::testing
