// `standin play` records each file it plays in the profile's listening history, with the fields
// the audio file gives.

#include <gtest/gtest.h>

#include "history_rows.h"
#include "missing_install.h"
#include "play_folder.h"
#include "standin_process.h"
#include "test_folder.h"

namespace tallyscope::testing {
namespace {

namespace fs = std::filesystem;
using durability::query_history;
using durability::read_history;
using durability::run_standin;

class play_history : public ::testing::Test {
  protected:
    fs::path history() const { return profile_ / "history.sqlite"; }

    testing::test_folder folder_;
    // Built from folder_, so it has to be declared after it: members are initialized in the order
    // of their declaration.
    const fs::path profile_ = folder_ / "profile";
};

// Plays the same folder twice into one profile. The first run checks the fields of each row
// against the table of play_files(), the second that the rows point to the tracks and paths
// already known.
TEST_F(play_history, of_standin_play_holds_each_file_with_its_fields) {
    const fs::path music = folder_ / "music";
    if (const auto problem = make_play_folder(music)) TALLYSCOPE_MISSING_INSTALL(*problem);
    const auto result = run_standin({"--profile", profile_.string(), "play", music.string()},
                                    folder_.path(), "play");
    ASSERT_EQ(result.status, 0) << result.errors;
    const auto contents = read_history(history());
    const auto files = play_files();
    // An assertion that ends the test, because the loop below indexes the rows by the position of
    // the file.
    ASSERT_EQ(contents.rows.size(), files.size()) << contents.error;
    std::string error;
    // One row for each play, in the order of the plays, so that index i means the same file here,
    // in contents.rows and in files.
    const auto album_artists = query_history(
        history(),
        "SELECT t.album_artist FROM plays p JOIN tracks t ON t.id = p.track_id ORDER BY p.id",
        error);
    ASSERT_EQ(album_artists.size(), files.size()) << error;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& row = contents.rows[i];
        const auto& file = files[i];
        SCOPED_TRACE(std::string(file.path));
        EXPECT_EQ(row.at("track"), (music / file.path).string());
        EXPECT_EQ(row.at("codec"), file.expected.codec);
        EXPECT_EQ(row.at("sample_rate"), file.expected.samplerate);
        EXPECT_EQ(row.at("channels"), file.expected.channels);
        EXPECT_EQ(row.at("bits_per_sample"), file.expected.bits);
        // Compared as numbers, so that two spellings of one length, such as 3 and 3.0, are equal.
        EXPECT_EQ(std::stod(row.at("length_seconds")),
                  std::stod(std::string(file.expected.length)));
        // Each file plays to its end, and counts.
        EXPECT_EQ(std::stod(row.at("played_seconds")), std::stod(row.at("length_seconds")));
        EXPECT_EQ(row.at("counted"), "1");
        EXPECT_EQ(row.at("stop_reason"), "eof");
        // Only the first file is started by the command itself; the later ones follow by default,
        // while program_command stays "play" for the whole run.
        EXPECT_EQ(row.at("start_command"), i == 0 ? "play" : "default");
        EXPECT_EQ(row.at("program_command"), "play");
        const std::string_view album_artist = file.expected.album_artist;
        // The table writes "?" for a missing tag, as for live/mono.mp3, and the history doesn't,
        // so the mark is translated before the comparison.
        EXPECT_EQ(album_artists[i].at("album_artist"), album_artist == "?" ? "" : album_artist);
    }

    // Played again in another session, each file is the track and the file it was.
    const std::string ids = "SELECT track_id, path_id FROM plays ORDER BY id";
    // Read before the second run, as the ids that run has to repeat.
    const auto first = query_history(history(), ids, error);
    const auto again = run_standin({"--profile", profile_.string(), "play", music.string()},
                                   folder_.path(), "again");
    ASSERT_EQ(again.status, 0) << again.errors;
    const auto both = query_history(history(), ids, error);
    // The second run adds to the first: 9 files give 18 rows, and both[9] is the second play of
    // files[0].
    ASSERT_EQ(both.size(), 2 * files.size()) << error;
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(both[files.size() + i], first[i]) << files[i].path;
    // Equal ids show that the plays reuse their rows; these counts show that the second run left
    // no extra ones behind, with 9 tracks and 9 paths after 18 plays.
    const auto counts =
        query_history(history(),
                      "SELECT (SELECT count(*) FROM tracks) AS tracks, (SELECT count(*) FROM "
                      "track_paths) AS paths",
                      error);
    ASSERT_EQ(counts.size(), 1u) << error;
    EXPECT_EQ(counts[0].at("tracks"), std::to_string(files.size()));
    EXPECT_EQ(counts[0].at("paths"), std::to_string(files.size()));
}

}  // namespace
}  // namespace tallyscope::testing
