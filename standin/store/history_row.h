#pragma once
// One play of a track as the listening history keeps it: written when the track stops.

#include <cstdint>
#include <optional>
#include <string>

namespace tallyscope::standin {

// The plays a program of ours writes: start times that the host's clock can show
// (1601-01-01T00:00:00Z to 9999-12-31T23:59:59Z), and seconds played from none to the whole span
// of that clock.
inline constexpr std::int64_t earliest_start_utc = -11644473600;
inline constexpr std::int64_t latest_start_utc = 253402300799;
inline constexpr std::int64_t longest_play_seconds = latest_start_utc - earliest_start_utc;

struct history_row {
    // Host time when the track started, in seconds since 1970-01-01T00:00:00Z.
    std::int64_t started_utc = 0;
    double played_seconds = 0;
    // Whether the play reached the played-item notification.
    bool counted = false;
    // The names that scripts give them: "user", "eof", ...; "play", "next", ...
    std::string stop_reason;
    std::string start_command;
    // The audio file's path, or the track's name in a script.
    std::string track;
    std::optional<std::string> title, artist, album, codec;
    // The MusicBrainz recording id of its tags, and the artist they name for its album.
    std::optional<std::string> recording_mbid, album_artist;
    std::optional<std::int64_t> bitrate, sample_rate, channels, bits_per_sample;
    std::optional<double> length_seconds;
    // The program's command that played it: run, demo, play, shell, follow; import for a play
    // read from another program's file.
    std::string program_command;
    // Where a play that was not played here came from (the kind of file it was imported from);
    // none for a play of this program. A play with a source names no file: `track` is empty.
    std::optional<std::string> source;
    // Tracks that a followed player changed to while this one played, each for too short a time
    // to be a play of its own: passed over, merged into this play.
    std::int64_t passed_over = 0;
};

}  // namespace tallyscope::standin
