#include "command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tallyscope::standin {
namespace {

const auto by_name = [](const auto& row) { return row.param.name; };

// The command "look" has options of its own.
bool with_options(std::string_view command) { return command == "look"; }

struct line_case {
    std::string name;
    std::vector<std::string> words;
    std::vector<std::string> operands;
    std::optional<std::string> profile;
    bool help;
    bool version;
};
void PrintTo(const line_case& c, std::ostream* os) { *os << c.name; }

const line_case line_cases[] = {
    {"options_before_the_command",
     {"--profile", "P", "play", "a"},
     {"play", "a"},
     "P",
     false,
     false},
    {"options_after_the_command",
     {"play", "DIR", "--profile", "P"},
     {"play", "DIR"},
     "P",
     false,
     false},
    {"options_among_the_arguments",
     {"play", "a", "--profile=P", "b"},
     {"play", "a", "b"},
     "P",
     false,
     false},
    {"the_last_of_a_repeated_option",
     {"--profile", "A", "run", "x", "--profile", "B"},
     {"run", "x"},
     "B",
     false,
     false},
    {"double_dash_ends_the_options",
     {"play", "--", "--profile", "P", "-"},
     {"play", "--profile", "P", "-"},
     std::nullopt,
     false,
     false},
    {"a_lone_dash_is_an_argument", {"run", "-", "--profile", "P"}, {"run", "-"}, "P", false, false},
    {"an_equals_sign_belongs_to_the_value",
     {"--profile=a=b", "demo"},
     {"demo"},
     "a=b",
     false,
     false},
    {"short_help", {"run", "-h"}, {"run"}, std::nullopt, true, false},
    {"long_help_after_the_command",
     {"play", "x", "--help"},
     {"play", "x"},
     std::nullopt,
     true,
     false},
    {"a_command_s_own_options",
     {"look", "--by", "week", "--profile", "P", "--top=5"},
     {"look", "--by", "week", "--top=5"},
     "P",
     false,
     false},
    {"short_version", {"-V"}, {}, std::nullopt, false, true},
    {"long_version", {"--version"}, {}, std::nullopt, false, true},
};

class command_line_words : public ::testing::TestWithParam<line_case> {};

TEST_P(command_line_words, read_as_options_and_operands) {
    const line_case& c = GetParam();
    const command_line line = read_command_line(c.words, with_options);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.operands, c.operands);
    EXPECT_EQ(line.options.profile, c.profile);
    EXPECT_EQ(line.options.help, c.help);
    EXPECT_EQ(line.options.version, c.version);
}

INSTANTIATE_TEST_SUITE_P(cases, command_line_words, ::testing::ValuesIn(line_cases), by_name);

struct error_case {
    std::string name;
    std::vector<std::string> words;
    std::string error;
};
void PrintTo(const error_case& c, std::ostream* os) { *os << c.name; }

const error_case error_cases[] = {
    {"unknown_long_option",
     {"play", "--colour", "x"},
     "standin: unknown option --colour (see standin --help)"},
    {"unknown_short_option", {"-x", "demo"}, "standin: unknown option -x (see standin --help)"},
    {"a_command_s_option_before_it",
     {"--by", "week", "look"},
     "standin: unknown option --by (see standin --help)"},
    {"a_value_missing_at_the_end", {"play", "x", "--profile"}, "standin: --profile needs a DIR"},
    {"an_empty_profile", {"--profile=", "demo"}, "standin: --profile: the folder name is empty"},
    {"an_empty_profile_word",
     {"demo", "--profile", ""},
     "standin: --profile: the folder name is empty"},
    {"an_empty_module", {"demo", "--module="}, "standin: --module: the file name is empty"},
    {"a_switch_with_a_value", {"--help=yes"}, "standin: --help takes no value"},
};

class command_line_errors : public ::testing::TestWithParam<error_case> {};

TEST_P(command_line_errors, are_named) {
    EXPECT_EQ(read_command_line(GetParam().words, with_options).error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(cases, command_line_errors, ::testing::ValuesIn(error_cases), by_name);

TEST(command_line, an_empty_host_version_is_a_value) {
    const std::vector<std::string> words{"--host-version=", "demo"};
    const command_line line = read_command_line(words, with_options);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.options.host_version, std::optional<std::string>(""));
}

}  // namespace
}  // namespace tallyscope::standin
