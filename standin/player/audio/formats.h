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

// What a stream of the format can be, as its headers can state it; a file whose reader reports
// anything else is damaged, or holds no such stream. Tracker modules have no sample rate of their
// own (the player chooses one): theirs is 0.
struct stream_limits {
    int lowest_rate;  // Hz
    int highest_rate;
    int most_channels;  // at least one
};

// No recording runs faster than a megahertz (the fastest in use run at 768 kHz): a higher rate is
// a damaged header.
inline constexpr int highest_rate = 1'000'000;
inline constexpr stream_limits any_rate(int most_channels) {
    return {1, highest_rate, most_channels};
}
inline constexpr stream_limits synthesized_stream(int most_channels) {
    return {0, 0, most_channels};
}

struct format_row {
    container kind;
    // Lower case, without the dot; unused places stay empty.
    std::array<std::string_view, 3> extensions;
    stream_limits limits;
};

inline constexpr std::array format_table = {
    format_row{container::flac, {"flac", "fla"}, any_rate(8)},
    format_row{container::ogg_flac, {"oga"}, any_rate(8)},
    format_row{container::vorbis, {"ogg", "oga"}, any_rate(255)},
    // An Opus stream always decodes at 48 kHz.
    format_row{container::opus, {"opus"}, {48000, 48000, 255}},
    format_row{container::speex, {"spx"}, any_rate(2)},
    format_row{container::mpeg, {"mp3", "mp2", "mp1"}, {8000, 48000, 2}},
    format_row{container::mp4, {"m4a", "m4b", "mp4"}, any_rate(65535)},
    format_row{container::asf, {"wma", "asf"}, any_rate(65535)},
    format_row{container::wav, {"wav", "wave"}, any_rate(65535)},
    format_row{container::aiff, {"aif", "aiff", "aifc"}, any_rate(32767)},
    format_row{container::wavpack, {"wv"}, any_rate(4096)},
    format_row{container::monkeys_audio, {"ape"}, any_rate(32)},
    format_row{container::musepack, {"mpc", "mp+", "mpp"}, {32000, 48000, 16}},
    format_row{container::true_audio, {"tta"}, any_rate(65535)},
    format_row{container::s3m, {"s3m"}, synthesized_stream(32)},
    format_row{container::it, {"it"}, synthesized_stream(64)},
    format_row{container::xm, {"xm"}, synthesized_stream(128)},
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

// The limits of the kind's streams.
constexpr const stream_limits& limits_of(container kind) {
    for (const auto& row : format_table) {
        if (row.kind == kind) return row.limits;
    }
    return format_table.front().limits;  // not reached: every kind has a row
}

// The extension of `file` in lower case without the dot; empty when it has none.
std::string lower_extension(const std::filesystem::path& file);

}  // namespace tallyscope::audio
