// A list of plays shows a track's texts from outside as every text on a terminal is shown: the
// controls, the C1 controls and the bidirectional overrides and isolates written out, in each
// format and in the listens written to standard output, although each track's cells are made
// and checked once for all its plays.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history_fixtures.h"
#include "standin_process.h"
#include "test_folder.h"

namespace tallyscope::testing {
namespace {

// The texts that would steer a terminal, none of which may reach it as it is.
const std::string steering[] = {"\x1b", "\xe2\x80\xae", "\xe2\x81\xa6", "\xc2\x9b"};

struct list_view {
    std::vector<std::string> words;
    // What it shows instead of the escape, the override, the isolate and the C1 control, for
    // each play (a list to read shows the escape as a space).
    std::vector<std::string> written_out;
};

const list_view views[] = {
    {{"--plays"}, {"\\u202e", "\\u2066", "\\u009b"}},
    {{"--plays", "--limit", "0"}, {"\\u202e", "\\u2066", "\\u009b"}},
    {{"--plays", "--limit", "0", "--format", "csv"}, {"\\x1b", "\\u202e", "\\u2066", "\\u009b"}},
    {{"--plays", "--limit", "0", "--format", "json"}, {"\\u202e", "\\u2066", "\\u009b"}},
    // A listen names no codec.
    {{"--export", "-"}, {"\\u202e", "\\u009b"}},
};

TEST(terminal_cells, of_a_list_of_plays_are_written_out_in_every_format) {
    testing::test_folder folder;
    std::string session = "clock 2026-11-28T10:00:00Z\n";
    session +=
        "track t title=\"A\xe2\x80\xae"
        "B\" artist=\"Es\x1b[31mc\" album=\"C1\xc2\x9bx\" "
        "codec=\"Op\xe2\x81\xa6us\" length_seconds=100\n";
    // Several plays of the track, so that its cells are written again from what was made once.
    for (int i = 0; i < 3; ++i) session += "play t\nwait 100\n";
    session += "quit\n";
    const auto profile = (folder / "profile").string();
    ASSERT_NO_FATAL_FAILURE(durability::run_session(profile, folder.path(), "hostile", session));
    for (const auto& view : views) {
        std::vector<std::string> words{"--profile", profile, "history"};
        words.insert(words.end(), view.words.begin(), view.words.end());
        const auto shown = durability::run_standin(words, folder.path(), "history");
        const std::string name = view.words.back();
        ASSERT_EQ(shown.status, 0) << name << ": " << shown.errors;
        for (const auto& raw : steering)
            EXPECT_EQ(shown.output.find(raw), std::string::npos) << name << "\n" << shown.output;
        for (const auto& text : view.written_out) {
            std::size_t times = 0;
            for (auto at = shown.output.find(text); at != std::string::npos;
                 at = shown.output.find(text, at + 1))
                ++times;
            EXPECT_EQ(times, 3u) << name << ": " << text << " in\n" << shown.output;
        }
    }
}

}  // namespace
}  // namespace tallyscope::testing
