#pragma once
// Audio files as tracks: what a script that names the path of an audio file gets for the track's
// title-format fields, and the search for audio files in a folder. See README.md beside this file
// for which tag of each format gives which field.
//
// Available where TagLib was found at configure time: the CMake target `tallyscope_audio` then
// exists and defines TALLYSCOPE_HAVE_TAGLIB for everything that links it.

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace tallyscope::audio {

// Field name to text, by the names the scripts use: "bitrate" (kbps), "samplerate" (Hz),
// "__bitspersample" (empty for a lossy format), "__channels", "length_seconds" (whole seconds,
// truncated), "filesize" (bytes), "filename" (file name without folder and extension),
// "info:codec" and "info:encoding" (the texts of $info(codec) and $info(encoding)), and from the
// tags, where the file has them: "date", "rating", "play_count", "artist", "title", "album",
// "tracknumber", "genre". A field the file does not have is absent from the map, so that the host
// can show it as it shows any missing field; the technical fields and "filename" are always there.
struct audio_fields {
    std::map<std::string, std::string> fields;
};

struct read_result {
    audio_fields fields;  // empty on failure
    // Empty on success; otherwise why the file gives no track, without the path: "cannot open: "
    // followed by the system's reason ("No such file or directory", "Permission denied",
    // "Is a directory", "Too many levels of symbolic links"), "not a regular file", "empty file" or
    // "not an audio file".
    std::string error;

    bool ok() const noexcept { return error.empty(); }
};

// Reads the fields of one audio file, opened once. Its content decides how it is read, so a
// misnamed file still reads: a format with a mark of its own is read only when its first bytes
// carry the mark, whatever the file's name, so refusing a file that is no audio costs the same
// whatever its size. The extension decides only for tracker modules, whose readers check their
// marks themselves.
// How closely a stream's length and bitrate are measured: `exact` asks TagLib for its accurate
// reading, which may read more of the file; `estimated` for its fast one, from the headers.
// bench/README.md gives what each costs and where they differ.
enum class measure { exact, estimated };

read_result read_audio_file(const std::filesystem::path& file, measure how = measure::exact);

// True when the file name has the extension of a readable audio format (any letter case). Looks at
// the name only.
bool looks_like_audio_file(const std::filesystem::path& file);

// Every file under `folder`, at any depth, that looks like an audio file, in sorted order: the
// paths compare name by name, level by level, by the bytes of the names, so a folder's files stay
// together. Symbolic links to files count, and so do links named like audio files whose target
// cannot be reached (dangling, or in a loop), so that reading them names the reason; links to
// folders are not followed. A subfolder that cannot be listed is passed over and named in
// `unlisted` with the reason, in sorted order. When `folder` itself cannot be listed, `error` says
// why and the result is empty.
struct unlisted_folder {
    std::filesystem::path folder;
    std::error_code error;
};
// The paths are texts as the system gives them: a list of many thousand files costs no more than
// their names.
std::vector<std::string> find_audio_files(const std::filesystem::path& folder,
                                          std::error_code& error,
                                          std::vector<unlisted_folder>& unlisted);
// As above, without the subfolders that could not be listed.
std::vector<std::string> find_audio_files(const std::filesystem::path& folder,
                                          std::error_code& error);
// As above, but a folder that cannot be listed raises std::filesystem::filesystem_error.
std::vector<std::string> find_audio_files(const std::filesystem::path& folder);

}  // namespace tallyscope::audio
