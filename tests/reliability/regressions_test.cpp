// Every kept input of each fuzz target still passes that target's checks.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "case_name.h"
#include "checks.h"
#include "regression_input.h"

namespace tallyscope::reliability {
namespace {

using byte_span = std::span<const std::uint8_t>;
using byte_check = std::string (*)(byte_span);

std::string_view as_text(byte_span bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct regression_folder {
    std::string_view target;
    std::span<const regression_input> (*inputs)();
    byte_check check;
};

const regression_folder folders[] = {
    {"restore", restore_regressions, check_restore},
    {"text_to_number", text_to_number_regressions,
     [](byte_span input) { return check_text_to_number(as_text(input)); }},
    {"script", script_regressions, [](byte_span input) { return check_script(as_text(input)); }},
    {"title_format", title_format_regressions,
     [](byte_span input) { return check_title_format(as_text(input)); }},
#if defined(TALLYSCOPE_HAVE_TAGLIB)
    {"audio_file", audio_file_regressions, check_audio_file},
#endif
#if defined(TALLYSCOPE_HAVE_SQLITE)
    {"history_look", history_look_regressions, check_history_look},
    {"listenbrainz_read", listenbrainz_read_regressions,
     [](byte_span input) { return check_listenbrainz_read(as_text(input)); }},
    {"scrobbler_log_read", scrobbler_log_read_regressions,
     [](byte_span input) { return check_scrobbler_log_read(as_text(input)); }},
#endif
#if defined(TALLYSCOPE_SHELL_LINE_CHECK)
    {"shell_line", shell_line_regressions, check_shell_line},
#endif
};

struct regression_case {
    std::string name;  // TARGET_INPUT
    byte_span bytes;
    byte_check check;
};

void PrintTo(const regression_case& row, std::ostream* os) { *os << row.name; }

std::vector<regression_case> every_case() {
    std::vector<regression_case> cases;
    for (const auto& folder : folders)
        for (const auto& input : folder.inputs())
            cases.push_back({std::string(folder.target) + "_" + std::string(input.name),
                             input.bytes, folder.check});
    return cases;
}

class kept_input : public ::testing::TestWithParam<regression_case> {};

TEST_P(kept_input, passes_its_targets_checks) { EXPECT_EQ(GetParam().check(GetParam().bytes), ""); }

#if defined(TALLYSCOPE_HAVE_SQLITE)
// A fuzz target looks at one input after another in one process, and SQLite's reading of a
// damaged page once depended on what its memory held before: the words of a look changed after
// some looks at other histories. The kept histories are looked at in turn, again and again.
TEST(history_looked_again, answers_as_at_the_first_look) {
    for (int round = 0; round < 20; ++round)
        for (const auto& input : history_look_regressions())
            ASSERT_EQ(check_history_look(input.bytes), "") << input.name << ", round " << round;
}
#endif

INSTANTIATE_TEST_SUITE_P(regressions, kept_input, ::testing::ValuesIn(every_case()),
                         testing::case_name{});

}  // namespace
}  // namespace tallyscope::reliability
