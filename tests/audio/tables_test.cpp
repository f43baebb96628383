/*
 * Checks three lookups: container and stream code to codec and encoding names, a rating byte to
 * stars, and a file name to whether it looks like audio. Each test walks a constant table of
 * inputs and expected results and calls the function under test once per row. The checks are
 * EXPECTs, so one failing row does not hide the rows after it, and each message prints the input
 * of the row that failed.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio_file.h"
#include "codec_table.h"
#include "rating_scale.h"

namespace tallyscope::audio {
namespace {

// A row pairs what codec_of is given, kind and code, with the two names it must return. Two empty
// names mean that no codec is reported for that pair. For mpeg the code is the number that ends
// the name, so 2 gives MP2.
struct codec_case {
    container kind;
    std::uint32_t code;
    std::string_view codec;
    std::string_view encoding;
};

// The names are the ones the module's codec tally compares byte for byte.
constexpr codec_case codec_cases[] = {
    {container::flac, stream_code::unknown, "FLAC", "lossless"},
    {container::ogg_flac, stream_code::unknown, "FLAC", "lossless"},
    {container::mpeg, 1, "MP1", "lossy"},
    {container::mpeg, 2, "MP2", "lossy"},
    {container::mpeg, 3, "MP3", "lossy"},
    {container::mp4, stream_code::aac, "AAC", "lossy"},
    {container::mp4, stream_code::alac, "ALAC", "lossless"},
    {container::mp4, stream_code::unknown, "", ""},
    {container::asf, stream_code::wma, "WMA", "lossy"},
    {container::asf, stream_code::wma_lossless, "WMA", "lossless"},
    {container::asf, stream_code::unknown, "", ""},
    {container::wav, stream_code::wav_pcm, "PCM", "lossless"},
    {container::wav, stream_code::wav_float, "PCM", "lossless"},
    {container::wav, stream_code::wav_extensible, "PCM", "lossless"},
    {container::wav, stream_code::wav_mpeg_layer3, "MP3", "lossy"},
    {container::wav, stream_code::wav_adpcm, "ADPCM", "lossy"},
    {container::wav, 0x0161, "", ""},
    {container::aiff, stream_code::unknown, "PCM", "lossless"},
    {container::aiff, stream_code::fourcc("sowt"), "PCM", "lossless"},
    {container::aiff, stream_code::fourcc("ulaw"), "", ""},
    {container::wavpack, stream_code::wavpack_lossless, "WavPack", "lossless"},
    {container::wavpack, stream_code::wavpack_lossy, "WavPack", "lossy"},
    {container::vorbis, stream_code::unknown, "Vorbis", "lossy"},
    {container::opus, stream_code::unknown, "Opus", "lossy"},
    {container::speex, stream_code::unknown, "Speex", "lossy"},
    {container::monkeys_audio, stream_code::unknown, "Monkey's Audio", "lossless"},
    {container::musepack, stream_code::unknown, "Musepack", "lossy"},
    {container::true_audio, stream_code::unknown, "True Audio", "lossless"},
    {container::it, stream_code::unknown, "IT", "synthesized"},
};

TEST(audio_codec_table, names_each_stream_as_the_codec_tally_expects) {
    for (const auto& expected : codec_cases) {
        const auto info = codec_of(expected.kind, expected.code);
        EXPECT_EQ(info.codec, expected.codec)
            << "container " << int(expected.kind) << " code " << expected.code;
        // The encoding is checked apart from the codec because one codec name can go with either:
        // WMA is lossy or lossless depending on the code.
        EXPECT_EQ(info.encoding, expected.encoding)
            << "container " << int(expected.kind) << " code " << expected.code;
    }
}

TEST(audio_rating_scale, maps_popularimeter_bands_to_stars) {
    // The values sit on both sides of each band edge: 31 and 32, 95 and 96, 159 and 160, 223 and
    // 224. Only 0 gives no stars; 1 already gives one.
    constexpr std::pair<int, int> cases[] = {
        {0, 0},   {1, 1},   {31, 1},  {32, 2},  {64, 2},  {95, 2},  {96, 3},
        {128, 3}, {159, 3}, {160, 4}, {196, 4}, {223, 4}, {224, 5}, {255, 5},
    };
    for (const auto& [rating, stars] : cases) {
        EXPECT_EQ(popm_stars(std::uint8_t(rating)), stars) << "POPM rating " << rating;
    }
}

TEST(audio_extensions, recognise_audio_file_names_in_any_letter_case) {
    // The last extension decides, so song.flac.txt is refused, and a name must stand before it, so
    // .flac is refused as well.
    constexpr std::pair<std::string_view, bool> cases[] = {
        {"song.flac", true}, {"Song.FLAC", true},  {"a/b/track.Mp3", true},
        {"x.ogg", true},     {"x.opus", true},     {"x.wv", true},
        {"x.m4a", true},     {"x.wav", true},      {"x.aiff", true},
        {"x.ape", true},     {"x.mpc", true},      {"x.tta", true},
        {"x.wma", true},     {"notes.txt", false}, {"song.flac.txt", false},
        {"flac", false},     {".flac", false},     {"cover.jpg", false},
        {"x.", false},       {"tune.mod", false},  {"x.flacc", false},
    };
    for (const auto& [name, audio] : cases) {
        EXPECT_EQ(looks_like_audio_file(std::string(name)), audio) << name;
    }
}

}  // namespace
}  // namespace tallyscope::audio
