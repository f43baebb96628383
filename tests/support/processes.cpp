#include "processes.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace tallyscope::testing {

namespace {

int open_or_null(const std::filesystem::path& file, int flags) {
    return open(file.empty() ? "/dev/null" : file.c_str(), flags, 0644);
}

// Standard output to a pipe, standard error nowhere: the daemon's notes (that it cannot raise its
// limit of open files, say) are no part of a test.
child_options quiet_piped() {
    child_options options = child_options::piped();
    options.error_file = "/dev/null";
    return options;
}

// The group of `user`, looked up before the fork (the child may only make plain system calls).
gid_t group_of(uid_t user) {
    const passwd* entry = getpwuid(user);
    if (!entry) throw std::runtime_error("no user " + std::to_string(user));
    return entry->pw_gid;
}

// In the child: becomes `user`, with `group` alone; false when it cannot.
bool become(uid_t user, gid_t group) {
    return setgroups(0, nullptr) == 0 && setgid(group) == 0 && setuid(user) == 0;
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

std::vector<std::string> bus_command(const std::optional<std::filesystem::path>& open_in) {
    std::vector<std::string> command = {"dbus-daemon", "--nofork", "--print-address=1"};
    if (!open_in) {
        command.push_back("--session");
        return command;
    }
    const auto configuration = *open_in / "bus.conf";
    std::ofstream(configuration) << open_bus_configuration;
    command.push_back("--config-file=" + configuration.string());
    return command;
}

}  // namespace

child_process::child_process(const std::vector<std::string>& command,
                             const child_options& options) {
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (options.input_pipe && pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (options.output_pipe && pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const gid_t group = options.user ? group_of(*options.user) : 0;
    own_group_ = options.own_group;
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        const int in = options.input_pipe ? input[0] : open("/dev/null", O_RDONLY);
        const int out = options.output_pipe
                            ? output[1]
                            : open_or_null(options.output_file, O_WRONLY | O_CREAT | O_TRUNC);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        if (!options.error_file.empty())
            dup2(open_or_null(options.error_file, O_WRONLY | O_CREAT | O_TRUNC), STDERR_FILENO);
        std::vector<char*> argv;
        for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        if (options.user && !become(*options.user, group)) _exit(126);
        if (options.own_group) setpgid(0, 0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (options.input_pipe) {
        close(input[0]);
        input_ = input[1];
    }
    if (options.output_pipe) {
        close(output[1]);
        output_ = output[0];
    }
    // Set here too, so that the group is there before the child has run at all.
    if (own_group_) setpgid(pid_, pid_);
}

child_process::~child_process() {
    if (!ended_) end(SIGKILL);
    // Whatever is left of its group ends with it.
    if (own_group_) kill(-pid_, SIGKILL);
    close_input();
    if (output_ >= 0) close(output_);
}

void child_process::write_line(const std::string& line) {
    const std::string text = line + "\n";
    if (input_ < 0 || write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot write to the process");
}

void child_process::close_input() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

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
        if (left <= 0ms) return std::nullopt;
        pollfd ready{output_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

int child_process::end(int signal) {
    if (ended_) return -1;
    kill(own_group_ ? -pid_ : pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<int> child_process::wait_exit(std::chrono::milliseconds within) {
    const auto end_time = std::chrono::steady_clock::now() + within;
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() >= end_time) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

private_bus::private_bus(const std::optional<std::filesystem::path>& open_in)
    : daemon_(bus_command(open_in), quiet_piped()) {
    const auto line = daemon_.read_line();
    if (!line || line->empty()) throw std::runtime_error("dbus-daemon gave no address");
    address_ = *line;
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

bool under_valgrind() {
    // valgrind loads helpers of its own into the program it runs.
    const char* preloaded = std::getenv("LD_PRELOAD");
    return preloaded && std::string_view(preloaded).find("/vgpreload_") != std::string_view::npos;
}

std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool wait_for_text(const std::filesystem::path& file, const std::string& text,
                   std::chrono::milliseconds within) {
    const auto end_time = std::chrono::steady_clock::now() + within;
    while (file_text(file).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= end_time) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

command_result run_command(const std::vector<std::string>& command) {
    char folder_template[] = "/tmp/tallyscope-command-XXXXXX";
    const char* folder = mkdtemp(folder_template);
    if (!folder) throw std::runtime_error("mkdtemp");
    const std::filesystem::path out = std::filesystem::path(folder) / "out";
    const std::filesystem::path errors = std::filesystem::path(folder) / "errors";
    command_result result;
    {
        child_process child(command, child_options::to_files(out, errors));
        result.status = child.wait_exit(30s).value_or(-1);
    }
    result.output = file_text(out);
    result.errors = file_text(errors);
    std::filesystem::remove_all(folder);
    return result;
}

}  // namespace tallyscope::testing
