#pragma once
// Running a program of the build from a benchmark, timed on its own: its wall time, the processor
// time it used and its peak resident memory, each of that one run. The program runs under GNU
// time (Debian's `time`), which measures the memory; its own cost is a fork and a wait. Or a
// program whose output is what a benchmark wants. Each runs in a process group of its own, which
// a run that ends before its time ends with it (interruption.h).

#include <optional>
#include <string>
#include <vector>

namespace tallyscope::bench {

struct child_run {
    int exit_status;  // -1 when it did not exit by itself
    double wall_seconds;
    double cpu_seconds;          // user and system
    double peak_resident_bytes;  // 0 when it could not be measured
};

// Runs `arguments` (the program first) with standard input, output and error on /dev/null;
// nothing when it cannot be started.
std::optional<child_run> run_child(const std::vector<std::string>& arguments);

struct child_output {
    int exit_status;     // -1 when it did not exit by itself
    std::string output;  // all it wrote on standard output
};

// Runs `arguments` (the program first) with standard input and error on /dev/null, keeping its
// standard output until that is closed (by it and by all it started); nothing when it cannot be
// started.
std::optional<child_output> read_child(const std::vector<std::string>& arguments);

// The processor seconds of a run of `arguments` that ended with status 0; nothing for another.
std::optional<double> child_cpu_seconds(const std::vector<std::string>& arguments);

// `standin --profile PROFILE [--module MODULE] COMMAND...`, the program and module as
// standin_process.h finds them.
std::vector<std::string> standin_command(const std::string& profile,
                                         const std::vector<std::string>& command);

}  // namespace tallyscope::bench
