/*
 * Checks where per-user configuration and state folders are placed on systems other than Windows.
 * Each case sets up the environment variables, asks user_folder_path for the folder of an
 * application called app, and compares the path. The environment belongs to the whole process, so
 * the fixture records the variables before a test changes them and puts them back afterwards.
 */
#include "user_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace tallyscope::standin {
namespace {

#if !defined(_WIN32)

struct folder_case {
    std::string name;
    user_folder kind;
    const char* variable_value;  // null: unset
    const char* home;            // null: unset
    std::optional<std::string> expected;
};
void PrintTo(const folder_case& c, std::ostream* os) { *os << c.name; }

// An absolute path in the variable wins. An unset, empty or relative one falls back to the default
// below HOME, and without HOME there is no folder.
const folder_case folder_cases[] = {
    {"configuration_from_the_variable", user_folder::configuration, "/cfg", "/home/u", "/cfg/app"},
    {"configuration_below_home", user_folder::configuration, nullptr, "/home/u",
     "/home/u/.config/app"},
    {"an_empty_variable_is_ignored", user_folder::configuration, "", "/home/u",
     "/home/u/.config/app"},
    {"a_relative_variable_is_ignored", user_folder::configuration, "cfg", "/home/u",
     "/home/u/.config/app"},
    {"state_from_the_variable", user_folder::state, "/st", "/home/u", "/st/app"},
    {"state_below_home", user_folder::state, "relative/state", "/home/u",
     "/home/u/.local/state/app"},
    {"nothing_without_home", user_folder::state, nullptr, nullptr, std::nullopt},
};

class user_folders : public ::testing::TestWithParam<folder_case> {
  protected:
    // A variable that was unset before is removed again, not set to an empty string, so that later
    // tests find the environment as it was.
    void TearDown() override {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "HOME"}) {
            const auto& earlier = saved_[name];
            if (earlier)
                setenv(name, earlier->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    static void put(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Runs while the fixture is constructed, before the test body calls put. The values are copied
    // into strings because a pointer from getenv may not survive a later setenv.
    std::map<std::string, std::optional<std::string>> saved_ = [] {
        std::map<std::string, std::optional<std::string>> values;
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            values[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        return values;
    }();
};

TEST_P(user_folders, follow_the_xdg_rules) {
    const folder_case& c = GetParam();
    // The variable of the other kind is unset, so a lookup that read the wrong one would not find
    // the expected value.
    put("XDG_CONFIG_HOME", c.kind == user_folder::configuration ? c.variable_value : nullptr);
    put("XDG_STATE_HOME", c.kind == user_folder::state ? c.variable_value : nullptr);
    put("HOME", c.home);
    const auto folder = user_folder_path(c.kind, "app");
    EXPECT_EQ(folder ? std::optional<std::string>(folder->string()) : std::nullopt, c.expected);
}

INSTANTIATE_TEST_SUITE_P(cases, user_folders, ::testing::ValuesIn(folder_cases),
                         [](const auto& row) { return row.param.name; });

#endif

}  // namespace
}  // namespace tallyscope::standin
