#pragma once
// A test's own profile, and the standin program run on it with a script.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "standin_process.h"
#include "test_folder.h"

namespace tallyscope::durability {

// A session that changes the store: it counts one session more and switches the monitor.
inline constexpr const char* counting_session =
    "wait 5\n"
    "menu \"Tallyscope to console/Monitor events\"\n";

class profile_fixture : public ::testing::Test {
  protected:
    // The arguments that run `script`, written to the file `name`.script, on the profile.
    std::vector<std::string> run_arguments(const std::string& script,
                                           const std::string& name = "standin") const {
        const auto file = folder_.write(name + ".script", script);
        return {"--profile", profile_.string(), "run", file.string()};
    }
    run_result run(const std::string& script, const std::vector<std::string>& environment = {},
                   const std::string& name = "standin") const {
        return run_standin(run_arguments(script, name), folder_.path(), name, environment);
    }

    testing::test_folder folder_;
    const std::filesystem::path profile_ = folder_ / "profile";
    const std::filesystem::path store_ = profile_ / "configuration" / "foo_tallyscope.dll.cfg";
};

}  // namespace tallyscope::durability
