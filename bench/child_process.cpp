#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "interruption.h"
#include "scratch_folder.h"
#include "standin_process.h"

extern char** environ;

namespace tallyscope::bench {

namespace {

namespace fs = std::filesystem;

// Debian's package `time`.
constexpr const char* gnu_time = "/usr/bin/time";

double seconds_of(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Starts `arguments` with standard input and error on /dev/null and standard output on `output`
// (/dev/null when it is -1), in a process group of its own that the watcher knows of until
// wait_for_child; nothing when it cannot be started.
std::optional<pid_t> start_child(const std::vector<std::string>& arguments, int output) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    if (output < 0) {
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&files, output, 1);
    }
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) return std::nullopt;
    add_left_group(child);
    return child;
}

// Its wait status and what it used; nothing when it cannot be waited for.
std::optional<int> wait_for_child(pid_t child, rusage& usage) {
    int status = 0;
    pid_t waited = 0;
    while ((waited = wait4(child, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    drop_left_group(child);
    if (waited < 0) return std::nullopt;
    return status;
}

int exit_status_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

std::optional<child_run> run_child(const std::vector<std::string>& arguments) {
    // GNU time runs the program and writes its peak resident memory to a file. The program's own
    // figure from wait4 would not do: a child started from this process (large as it is with
    // the benchmarks' data) inherits this process's peak as its own when it starts the program.
    static const scratch_folder peaks("peaks");
    const auto peak_file = peaks.path() / "peak.txt";
    std::vector<std::string> wrapped{gnu_time, "--format=%M", "--output=" + peak_file.string()};
    wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
    const auto start = std::chrono::steady_clock::now();
    const auto child = start_child(wrapped, -1);
    if (!child) return std::nullopt;
    rusage usage{};
    const auto status = wait_for_child(*child, usage);
    if (!status) return std::nullopt;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    double peak_kib = 0;
    std::ifstream(peak_file) >> peak_kib;
    std::error_code ignored;
    fs::remove(peak_file, ignored);
    return child_run{exit_status_of(*status), wall.count(),
                     seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime), peak_kib * 1024.0};
}

std::optional<child_output> read_child(const std::vector<std::string>& arguments) {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
    const auto child = start_child(arguments, pipe_ends[1]);
    close(pipe_ends[1]);
    std::string output;
    if (child) {
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            output.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(pipe_ends[0]);
    if (!child) return std::nullopt;
    rusage usage{};
    const auto status = wait_for_child(*child, usage);
    if (!status) return std::nullopt;
    return child_output{exit_status_of(*status), std::move(output)};
}

std::optional<double> child_cpu_seconds(const std::vector<std::string>& arguments) {
    const auto run = run_child(arguments);
    if (!run || run->exit_status != 0) return std::nullopt;
    return run->cpu_seconds;
}

std::vector<std::string> standin_command(const std::string& profile,
                                         const std::vector<std::string>& command) {
    std::vector<std::string> arguments{standin_program(), "--profile", profile};
    if (const auto module = standin_module(); !module.empty()) {
        arguments.push_back("--module");
        arguments.push_back(module);
    }
    arguments.insert(arguments.end(), command.begin(), command.end());
    return arguments;
}

}  // namespace tallyscope::bench
