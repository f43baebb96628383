#pragma once
// What an MPRIS player publishes about itself, as the follower keeps it: the playback status, the
// track it has loaded, its volume and its loop and shuffle settings. A signal or a read of the
// properties gives an update that holds only what it says; each field has been checked, and what
// could not be taken is named in `problems`, so that a player's fault never stops the follower.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallyscope::standin {

enum class playback_status { stopped, playing, paused };
enum class loop_status { none, track, playlist };

struct published_track {
    // What tells one track from the next: mpris:trackid, else the url, else the title.
    std::string id;
    std::string url;
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<std::string> album_artist;
    std::optional<std::string> date;
    double length_seconds = 0;  // 0 when the player gives none, or none that makes sense
    std::optional<int> rating;  // stars, 1 to 5
    std::optional<std::uint64_t> play_count;

    bool operator==(const published_track&) const = default;
};

struct player_update {
    std::optional<playback_status> status;
    std::optional<published_track> track;
    std::optional<double> volume;  // 0 or more
    std::optional<loop_status> loop;
    std::optional<bool> shuffle;
    std::optional<double> position;  // seconds; a read of the properties gives it, no signal does
    std::vector<std::string> problems;
};

}  // namespace tallyscope::standin
