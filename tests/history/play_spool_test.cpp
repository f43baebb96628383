// The plays that a list keeps aside to write them newest first come back last first, with their
// tracks and sources, whether they fill many pieces of the temporary file, end in a piece still in
// memory, or never leave memory.

#include "play_spool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tallyscope::standin {
namespace {

std::string described(const listed_play& play) {
    return std::to_string(play.started_utc) + ' ' + std::to_string(play.seconds) + ' ' +
           (play.counted ? "counted " : "skipped ") + std::to_string(play.passed_over) + ' ' +
           std::to_string(play.track->number) + ' ' + play.track->track + ' ' +
           play.track->title.value_or("-") + " [" + std::string(play.source) + ']';
}

listed_track track_of(std::size_t number, std::string path, std::optional<std::string> title) {
    listed_track track;
    track.number = number;
    track.track = std::move(path);
    track.title = std::move(title);
    return track;
}

TEST(play_spool, gives_the_plays_back_last_first_across_its_pieces) {
    const std::vector<listed_track> tracks = {track_of(0, "a.flac", "A"),
                                              track_of(1, "b.ogg", std::nullopt),
                                              track_of(2, "", "Imported")};
    // Pieces of one play, pieces with a rest in memory, a piece exactly full, memory alone.
    constexpr std::size_t pieces[] = {1, 3, 5, 100};
    for (const std::size_t piece : pieces) {
        play_spool spool(piece);
        std::vector<std::string> added;
        for (int i = 0; i < 10; ++i) {
            std::string source = i % 4 == 2 ? "listenbrainz" : i % 4 == 3 ? "scrobbler log" : "";
            const listed_play play{1767225600 + i * 60,
                                   1.5 * i,
                                   i % 2 == 0,
                                   i % 3,
                                   &tracks[static_cast<std::size_t>(i % 3)],
                                   source};
            added.push_back(described(play));
            spool.add(play);
            // The spool holds its own copies: what the reading gave may change as it goes on.
            source = "changed";
        }
        ASSERT_TRUE(spool.kept()) << "pieces of " << piece;
        std::vector<std::string> given;
        spool.replay([&](const listed_play& play) { given.push_back(described(play)); });
        std::reverse(added.begin(), added.end());
        EXPECT_EQ(given, added) << "pieces of " << piece;
    }
}

}  // namespace
}  // namespace tallyscope::standin
