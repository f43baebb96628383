#pragma once
// The title-format fields that a track is usually given: those the module reads (the technical
// ones through $info(...) as well) and the common tag fields of audio files. A track may hold any
// other field too; this list is what the shell offers when a `track` line is completed.

#include <string_view>

namespace tallyscope::standin {

inline constexpr std::string_view track_field_names[] = {
    "rating",     "play_count",      "date",       "bitrate",     "filesize", "length_seconds",
    "samplerate", "__bitspersample", "__channels", "filename",    "codec",    "encoding",
    "title",      "artist",          "album",      "tracknumber", "genre",
};

}  // namespace tallyscope::standin
