#pragma once
// The built standin program run as a process of its own, so that a test can kill it, run two at
// once or give it an environment of its own.

#include <filesystem>
#include <string>
#include <vector>

#include "processes.h"

namespace tallyscope::durability {

using testing::under_valgrind;
using run_result = testing::command_result;

// The options that run the standin program in `folder` with its standard output and error in
// `name`.stdout (or `output`, when given) and `name`.stderr there, its standard input from `input`
// (empty when none is given), and each of `environment` (NAME=VALUE) added to the test's own
// environment.
testing::child_options standin_options(const std::filesystem::path& folder, const std::string& name,
                                       const std::vector<std::string>& environment = {},
                                       const std::filesystem::path& input = {},
                                       const std::filesystem::path& output = {});

// The standin program with `arguments` after its path.
std::vector<std::string> standin_command(const std::vector<std::string>& arguments);

class standin_process : public testing::child_process {
  public:
    // Starts the standin program with `arguments`, as `standin_options` tells.
    standin_process(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                    const std::string& name, const std::vector<std::string>& environment = {},
                    const std::filesystem::path& input = {},
                    const std::filesystem::path& output = {})
        : child_process(standin_command(arguments),
                        standin_options(folder, name, environment, input, output)) {}
};

// Runs the standin program to its end, as long as that takes.
run_result run_standin(const std::vector<std::string>& arguments,
                       const std::filesystem::path& folder, const std::string& name,
                       const std::vector<std::string>& environment = {},
                       const std::filesystem::path& input = {},
                       const std::filesystem::path& output = {});

}  // namespace tallyscope::durability
