/*
 * Decides by its form whether a word names an audio file, and turns such a file into the fields
 * that title formatting looks up. The name test never touches the disk, so it also works in a
 * build without TagLib. Reading goes through the audio library, whose field names are translated
 * on the way out; without TagLib the same functions exist but report failure.
 */
#include "audio_track.h"

#include <algorithm>

#include "formats.h"
#include "text_conversions.h"

#if defined(TALLYSCOPE_HAVE_TAGLIB)
#include "audio_file.h"
#endif

namespace tallyscope::standin {

namespace {

#if defined(_WIN32)
constexpr std::string_view folder_separators = "/\\";
#else
constexpr std::string_view folder_separators = "/";
#endif

#if defined(TALLYSCOPE_HAVE_TAGLIB)
// The audio library's names for fields that the host's title formatting looks up under names of
// its own: $info(name) is looked up as the field `name`.
struct field_rename {
    std::string_view audio_name;
    std::string_view title_format_name;
};
constexpr field_rename field_renames[] = {
    {"info:codec", "codec"},
    {"info:encoding", "encoding"},
};

// A name without a row passes through unchanged. The result may view the argument's own text, so
// it must not outlive it.
std::string_view title_format_name(std::string_view audio_name) {
    const auto found =
        std::find_if(std::begin(field_renames), std::end(field_renames),
                     [&](const field_rename& row) { return row.audio_name == audio_name; });
    return found == std::end(field_renames) ? audio_name : found->title_format_name;
}
#endif

}  // namespace

bool names_audio_file(std::string_view word) {
    if (word.find_first_of(folder_separators) != std::string_view::npos) return true;
    const std::size_t dot = word.rfind('.');
    // A dot at the very front starts a hidden name, not an extension: ".flac" is no audio file,
    // while "a.FLAC" is tested as "flac".
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string extension = lower_case(word.substr(dot + 1));
    return std::any_of(
        audio::format_table.begin(), audio::format_table.end(),
        [&](const audio::format_row& row) { return audio::has_extension(row, extension); });
}

#if defined(TALLYSCOPE_HAVE_TAGLIB)

bool audio_files_readable() noexcept { return true; }

file_fields read_file_fields(const std::filesystem::path& file) {
    auto read = audio::read_audio_file(file);
    if (!read.ok()) return {{}, std::move(read.error)};
    file_fields result;
    // Two names that translate to the same one share a field, and the later in the loop wins.
    for (auto& [name, value] : read.fields.fields)
        result.fields.insert_or_assign(std::string(title_format_name(name)), std::move(value));
    return result;
}

#else

bool audio_files_readable() noexcept { return false; }

file_fields read_file_fields(const std::filesystem::path&) {
    return {{}, "audio files cannot be read in this build, which was made without TagLib"};
}

#endif

}  // namespace tallyscope::standin
