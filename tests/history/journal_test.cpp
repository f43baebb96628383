// Every command that plays records its plays in the profile's listening history, through the
// player: the demo, the shell (and `standin play`, in tests/play); with --no-history nothing is
// recorded and no history made.

#include <gtest/gtest.h>

#include <fstream>

#include "history_rows.h"
#include "standin_process.h"
#include "test_folder.h"

namespace tallyscope::testing {
namespace {

namespace fs = std::filesystem;
using durability::read_history;
using durability::run_standin;

// Each test gets a fresh fixture, so its history holds just the plays of the runs it starts
// itself. The tests drive the program through run_standin and then read the file it leaves behind.
class journal : public ::testing::Test {
  protected:
    // Only names the path: the fixture creates neither the profile nor this file, so the file's
    // existence says something about the runs.
    fs::path history() const { return profile_ / "history.sqlite"; }

    // Must stay declared before profile_, whose initializer uses it: members are initialized in
    // the order of their declaration.
    testing::test_folder folder_;
    const fs::path profile_ = folder_ / "profile";
};

// One expected row, held as text because the rows read back are compared as strings, the start in
// seconds since 1970 included: "1299526295" is 95 seconds after "1299526200".
struct demo_play {
    const char* track;
    const char* started;
    const char* start_command;
    const char* stop_reason;
};

// The demo's evening, as the session script plays it.
constexpr demo_play demo_plays[] = {
    {"intro", "1299526200", "play", "eof"},
    {"nocturne", "1299526295", "default", "eof"},
    {"radio", "1299526367", "default", "starting-another"},
    {"surround", "1299526397", "settrack", "user"},
    {"tape", "1299526517", "random", "shutting-down"},
};

TEST_F(journal, of_the_demo_holds_its_evening) {
    const auto result =
        run_standin({"--profile", profile_.string(), "demo"}, folder_.path(), "demo");
    ASSERT_EQ(result.status, 0) << result.errors;
    const auto contents = read_history(history());
    ASSERT_EQ(contents.error, "");
    // An assertion that ends the test, since the loop below indexes the rows by the expected
    // plays; a surplus row fails here too.
    ASSERT_EQ(contents.rows.size(), std::size(demo_plays));
    for (std::size_t i = 0; i < std::size(demo_plays); ++i) {
        const auto& row = contents.rows[i];
        EXPECT_EQ(row.at("track"), demo_plays[i].track);
        EXPECT_EQ(row.at("started_utc"), demo_plays[i].started) << demo_plays[i].track;
        EXPECT_EQ(row.at("start_command"), demo_plays[i].start_command) << demo_plays[i].track;
        EXPECT_EQ(row.at("stop_reason"), demo_plays[i].stop_reason) << demo_plays[i].track;
        EXPECT_EQ(row.at("program_command"), "demo");
    }
}

TEST_F(journal, of_the_shell_holds_what_was_typed) {
    const fs::path input = folder_ / "typed";
    // The temporary stream closes at the end of this statement, so the commands are fully on disk
    // before the shell is given the file.
    std::ofstream(input) << "track a title=Typed artist=Someone length_seconds=300\nplay a\n"
                            "stop\nquit\n";
    const auto result =
        run_standin({"--profile", profile_.string(), "shell"}, folder_.path(), "shell", {}, input);
    ASSERT_EQ(result.status, 0) << result.errors;
    const auto contents = read_history(history());
    // Guards front() below, which is undefined on an empty result, and prints the read error if
    // that is why rows are missing.
    ASSERT_EQ(contents.rows.size(), 1u) << contents.error;
    const auto& row = contents.rows.front();
    EXPECT_EQ(row.at("track"), "a");
    EXPECT_EQ(row.at("title"), "Typed");
    EXPECT_EQ(row.at("artist"), "Someone");
    EXPECT_EQ(row.at("stop_reason"), "user");
    // The stop follows the play at once, in a track of 300 seconds, so the play is recorded but
    // not counted.
    EXPECT_EQ(row.at("counted"), "0");
    EXPECT_EQ(row.at("program_command"), "shell");
}

// A track known without an album artist takes the one its tags name at a later play: of a file
// the history knew at its opening, and of a file first seen in the same session.
TEST_F(journal, gives_a_known_track_the_album_artist_of_a_later_play) {
    // The two lines for x differ only in the album artist, so nothing else can account for a
    // change in the stored track.
    const std::string plain = "track x title=X artist=A album=L codec=FLAC length_seconds=1\n";
    const std::string named =
        "track x title=X artist=A album=L codec=FLAC length_seconds=1 "
        "\"album artist=Various\"\n";
    const std::string play = "play x\nwait 1\n";
    // The first two sessions play x in separate processes over one profile; the third plays y
    // twice within one process, first without the album artist and then with it.
    const std::string sessions[] = {plain + play, named + play,
                                    "track y title=Y artist=B length_seconds=1\nplay y\nwait 1\n"
                                    "track y title=Y artist=B length_seconds=1 "
                                    "\"album artist=Both\"\nplay y\nwait 1\n"};
    for (std::size_t i = 0; i < std::size(sessions); ++i) {
        const fs::path script = folder_ / ("session-" + std::to_string(i) + ".script");
        // Every session sets the same clock, so x's second play is later by the order of the runs,
        // not by its starting time.
        std::ofstream(script) << "clock 2026-01-01T00:00:00Z\n" << sessions[i];
        const auto result = run_standin({"--profile", profile_.string(), "run", script.string()},
                                        folder_.path(), "run");
        ASSERT_EQ(result.status, 0) << result.errors;
    }
    std::string error;
    // Four plays must leave two tracks: a second row for x or y would fail this as surely as a
    // missing album artist.
    EXPECT_EQ(durability::query_history(
                  history(), "SELECT title, album_artist FROM tracks ORDER BY id", error),
              (std::vector<std::map<std::string, std::string>>{
                  {{"title", "X"}, {"album_artist", "Various"}},
                  {{"title", "Y"}, {"album_artist", "Both"}}}));
    EXPECT_EQ(error, "");
}

TEST_F(journal, with_no_history_records_nothing) {
    for (const char* command : {"demo", "shell"}) {
        const auto result = run_standin({"--profile", profile_.string(), "--no-history", command},
                                        folder_.path(), command);
        ASSERT_EQ(result.status, 0) << command << ": " << result.errors;
    }
    // Both runs share the profile, so one check after the loop covers them both.
    EXPECT_FALSE(fs::exists(history()));
    const auto refused = run_standin({"--profile", profile_.string(), "--no-history=yes", "demo"},
                                     folder_.path(), "refused");
    EXPECT_EQ(refused.status, 2);
    // The whole error text is compared, so any further message would fail the test.
    EXPECT_EQ(refused.errors,
              "standin: --no-history takes no value, not \"yes\" (see standin --help)\n");
}

}  // namespace
}  // namespace tallyscope::testing
