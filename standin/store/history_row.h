#pragma once
// One play of a track as the listening history keeps it: written when the track stops.

#include <cstdint>
#include <optional>
#include <string>

namespace tallyscope::standin {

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
    // The MusicBrainz recording id of its tags.
    std::optional<std::string> recording_mbid;
    std::optional<std::int64_t> bitrate, sample_rate, channels, bits_per_sample;
    std::optional<double> length_seconds;
    // The program's command that played it: run, demo, play, shell, follow.
    std::string program_command;
};

}  // namespace tallyscope::standin
