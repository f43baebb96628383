#pragma once
// The kinds of audio file that can be read, and the file-name extensions by which a folder search
// recognises them. ProTracker modules (.mod) are left out: they carry no signature that tells them
// from other data, and TagLib accepts any file as one. Reading itself identifies a file by its
// content first (see open_audio.h), so an extension only decides what a search picks up and which
// reader to try on a file whose content says nothing clear.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace tallyscope::audio {

enum class container {
    flac,
    ogg_flac,
    vorbis,
    opus,
    speex,
    mpeg,
    mp4,
    asf,
    wav,
    aiff,
    wavpack,
    monkeys_audio,
    musepack,
    true_audio,
    s3m,
    it,
    xm,
};

struct format_row {
    container kind;
    // Lower case, without the dot; unused places stay empty.
    std::array<std::string_view, 3> extensions;
};

inline constexpr std::array format_table = {
    format_row{container::flac, {"flac", "fla"}},
    format_row{container::ogg_flac, {"oga"}},
    format_row{container::vorbis, {"ogg", "oga"}},
    format_row{container::opus, {"opus"}},
    format_row{container::speex, {"spx"}},
    format_row{container::mpeg, {"mp3", "mp2", "mp1"}},
    format_row{container::mp4, {"m4a", "m4b", "mp4"}},
    format_row{container::asf, {"wma", "asf"}},
    format_row{container::wav, {"wav", "wave"}},
    format_row{container::aiff, {"aif", "aiff", "aifc"}},
    format_row{container::wavpack, {"wv"}},
    format_row{container::monkeys_audio, {"ape"}},
    format_row{container::musepack, {"mpc", "mp+", "mpp"}},
    format_row{container::true_audio, {"tta"}},
    format_row{container::s3m, {"s3m"}},
    format_row{container::it, {"it"}},
    format_row{container::xm, {"xm"}},
};

// True when the row lists `extension` (lower case, without the dot).
constexpr bool has_extension(const format_row& row, std::string_view extension) {
    for (auto listed : row.extensions) {
        if (!listed.empty() && listed == extension) return true;
    }
    return false;
}

// True when every kind of file in format_table has a row in `table` (rows with a `kind`).
template <class Table>
constexpr bool covers_every_format(const Table& table) {
    for (const auto& format : format_table) {
        bool found = false;
        for (const auto& row : table) found = found || row.kind == format.kind;
        if (!found) return false;
    }
    return true;
}

// The extension of `file` in lower case without the dot; empty when it has none.
std::string lower_extension(const std::filesystem::path& file);

}  // namespace tallyscope::audio
