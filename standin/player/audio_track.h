#pragma once
// Audio files as tracks. Wherever a script or command names a track, it may give the path of an
// audio file instead. A word names a file when no track of that name was defined before and the
// word holds a "/" (also a "\" on Windows) or ends in the extension of an audio format that the
// host reads (".flac", ".mp3", ..., in any letter case). The host reads the file with TagLib when
// a command first uses it and keeps the track under the word, so the file is read once; its track
// then answers the title-format fields from the file's stream and tags
// (standin/player/audio/README.md).

#include <filesystem>
#include <string>
#include <string_view>

#include "title_format.h"

namespace tallyscope::standin {

// True when `word` has the form of an audio file's path (see above); the name alone decides.
bool names_audio_file(std::string_view word);

// False in a build without TagLib, where no audio file can be read.
bool audio_files_readable() noexcept;

struct file_fields {
    field_map fields;   // empty on failure
    std::string error;  // empty on success; else why, without the path ("not an audio file")
    bool ok() const noexcept { return error.empty(); }
};

// The title-format fields of an audio file, by the names the host's title formatting looks up:
// the texts of $info(codec) and $info(encoding) under "codec" and "encoding".
file_fields read_file_fields(const std::filesystem::path& file);

}  // namespace tallyscope::standin
