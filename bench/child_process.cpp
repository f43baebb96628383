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

}  // namespace

std::optional<child_run> run_child(const std::vector<std::string>& arguments) {
    // GNU time runs the program and writes its peak resident memory to a file. The program's own
    // figure from wait4 would not do: a child started from this process (large as it is with
    // the benchmarks' data) inherits this process's peak as its own when it starts the program.
    static const scratch_folder peaks("peaks");
    const auto peak_file = peaks.path() / "peak.txt";
    std::vector<std::string> wrapped{gnu_time, "--format=%M", "--output=" + peak_file.string()};
    wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (const auto& argument : wrapped) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    // In a process group of its own, which a run that ends before its time ends with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) return std::nullopt;
    add_left_group(child);
    int status = 0;
    rusage usage{};
    pid_t waited = 0;
    while ((waited = wait4(child, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    drop_left_group(child);
    if (waited < 0) return std::nullopt;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    double peak_kib = 0;
    std::ifstream(peak_file) >> peak_kib;
    std::error_code ignored;
    fs::remove(peak_file, ignored);
    return child_run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, wall.count(),
                     seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime), peak_kib * 1024.0};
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
