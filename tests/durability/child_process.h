#pragma once
// The built standin program run as a process of its own, so that a test can kill it, run two at
// once or give it an environment of its own.

#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <memory>

namespace tallyscope::windows_tests {
class windows_process;
}
#else
#include <sys/types.h>
#endif

namespace tallyscope::durability {

#if defined(_WIN32)
using process_id = unsigned long;
#else
using process_id = pid_t;
#endif

class child_process {
  public:
    // Starts the standin program with `arguments`; its standard output and error go to
    // `name`.stdout (or `output`, when given) and `name`.stderr in `folder`, its standard input
    // comes from `input`. Each of `environment` (NAME=VALUE) is added to the test's own
    // environment.
    child_process(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                  const std::string& name, const std::vector<std::string>& environment = {},
                  const std::filesystem::path& input = "/dev/null",
                  const std::filesystem::path& output = {});
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;
    // A child still running is killed.
    ~child_process();

    process_id id() const noexcept { return id_; }
    // Ends it as SIGKILL does (on Windows TerminateProcess, with the status SIGKILL gives).
    void kill();
    // The exit status, or 128 plus the signal that ended it.
    int wait();
    // Empty when it went to a given `output`.
    std::string standard_output() const;
    std::string standard_error() const;

  private:
    std::filesystem::path output_;
    std::filesystem::path errors_;
#if defined(_WIN32)
    std::unique_ptr<windows_tests::windows_process> process_;
#endif
    process_id id_ = static_cast<process_id>(-1);
    bool ended_ = false;
    int status_ = 0;
};

struct run_result {
    int status;
    std::string output;
    std::string errors;
};

// Whether the test runs under valgrind, which then runs the programs it starts as well, some
// fifty times slower.
bool under_valgrind();

// Runs the standin program to its end.
run_result run_standin(const std::vector<std::string>& arguments,
                       const std::filesystem::path& folder, const std::string& name,
                       const std::vector<std::string>& environment = {},
                       const std::filesystem::path& input = "/dev/null",
                       const std::filesystem::path& output = {});

}  // namespace tallyscope::durability
