#pragma once
// A folder of real audio files made by the standard encoders, tagged with known values, for the
// tests of audio files as tracks and of `standin play`. Every run makes the same bytes: the sine
// sources are made without dither, and each encoder is deterministic.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallyscope::testing {

// What the host's track answers for one file's fields; the bitrate as a range, since the encoders'
// framing decides its last digits.
struct expected_fields {
    std::string_view codec;
    std::string_view encoding;
    std::string_view samplerate;
    std::string_view bits;
    std::string_view channels;
    std::string_view length;
    std::string_view date;  // "?" where the file has no such tag
    std::string_view rating;
    std::string_view play_count;
    std::string_view album_artist;
    int bitrate_low;
    int bitrate_high;
};

struct play_file {
    std::string_view path;  // below the folder
    std::string_view tool;  // the encoder; sox makes every source
    int rate;
    int bits;
    int channels;
    int seconds;
    // {in} is the source WAV, {out} the file; empty when sox writes the file itself.
    std::string_view command;
    expected_fields expected;
};

// The files, in the order in which a search of the folder finds them.
std::span<const play_file> play_files();

// Makes the file below `folder`; the reason when it cannot (its encoder is not installed, or
// failed).
std::optional<std::string> make_play_file(const play_file& file,
                                          const std::filesystem::path& folder);
// Makes every file below `folder`; the reason when it cannot.
std::optional<std::string> make_play_folder(const std::filesystem::path& folder);

}  // namespace tallyscope::testing
