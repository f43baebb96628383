#pragma once
// Sorting a started track into bins by codec, encoding, sample rate, bits per sample and channels.
// Each bin is a counter pair raised by one; texts match a name only when equal byte for byte.

#include <array>
#include <cstdint>
#include <string_view>

#include "counter_pair.h"
#include "store.h"

namespace tallyscope {

template <class Key>
struct tally_row {
    Key key;
    counter_pair pair;
};

// In the order the codec texts are tested; a text matching none raises the other pair.
inline constexpr std::array<tally_row<std::string_view>, 18> codec_table{{
    {"CDDA", {&store::session_codec_cdda, &store::cfg_codec_cdda}},
    {"Shorten", {&store::session_codec_shorten, &store::cfg_codec_shorten}},
    {"FLAC", {&store::session_codec_flac, &store::cfg_codec_flac}},
    {"MP3", {&store::session_codec_mp3, &store::cfg_codec_mp3}},
    {"MP2", {&store::session_codec_mp2, &store::cfg_codec_mp2}},
    {"PCM", {&store::session_codec_pcm, &store::cfg_codec_pcm}},
    {"Monkey's Audio", {&store::session_codec_monkeys_audio, &store::cfg_codec_monkeys_audio}},
    {"TAK", {&store::session_codec_tak, &store::cfg_codec_tak}},
    {"ALAC", {&store::session_codec_alac, &store::cfg_codec_alac}},
    {"Musepack", {&store::session_codec_musepack, &store::cfg_codec_musepack}},
    {"OptimFROG", {&store::session_codec_optimfrog, &store::cfg_codec_optimfrog}},
    {"DualStream", {&store::session_codec_dualstream, &store::cfg_codec_dualstream}},
    {"Vorbis", {&store::session_codec_vorbis, &store::cfg_codec_vorbis}},
    {"Speex", {&store::session_codec_speex, &store::cfg_codec_speex}},
    {"True Audio", {&store::session_codec_true_audio, &store::cfg_codec_true_audio}},
    {"WavPack", {&store::session_codec_wavpack, &store::cfg_codec_wavpack}},
    {"AAC", {&store::session_codec_aac, &store::cfg_codec_aac}},
    {"WMA", {&store::session_codec_wma, &store::cfg_codec_wma}},
}};
inline constexpr counter_pair codec_other{&store::session_codec_other, &store::cfg_codec_other};

// Any other encoding text raises nothing.
inline constexpr std::string_view lossless_text = "lossless";
inline constexpr std::array<tally_row<std::string_view>, 2> encoding_table{{
    {lossless_text, {&store::session_lossless, &store::cfg_lossless}},
    {"lossy", {&store::session_lossy, &store::cfg_lossy}},
}};

inline constexpr std::array<tally_row<std::int32_t>, 7> sample_rate_table{{
    {11025, {&store::session_rate_11025, &store::cfg_rate_11025}},
    {22050, {&store::session_rate_22050, &store::cfg_rate_22050}},
    {44100, {&store::session_rate_44100, &store::cfg_rate_44100}},
    {48000, {&store::session_rate_48000, &store::cfg_rate_48000}},
    {88200, {&store::session_rate_88200, &store::cfg_rate_88200}},
    {96000, {&store::session_rate_96000, &store::cfg_rate_96000}},
    {192000, {&store::session_rate_192000, &store::cfg_rate_192000}},
}};
inline constexpr counter_pair sample_rate_other{&store::session_rate_other, &store::cfg_rate_other};

// Lossless tracks only.
inline constexpr std::array<tally_row<std::int32_t>, 5> bits_table{{
    {8, {&store::session_bits_8, &store::cfg_bits_8}},
    {12, {&store::session_bits_12, &store::cfg_bits_12}},
    {16, {&store::session_bits_16, &store::cfg_bits_16}},
    {24, {&store::session_bits_24, &store::cfg_bits_24}},
    {32, {&store::session_bits_32, &store::cfg_bits_32}},
}};
inline constexpr counter_pair bits_other{&store::session_bits_other, &store::cfg_bits_other};

struct channel_row {
    std::int32_t key;
    counter_pair pair;
    std::int32_t channels_used;  // what the compression figure counts with
};
// A channel number of 0 is taken for stereo; any other number not listed keeps its value.
inline constexpr std::array<channel_row, 3> channel_table{{
    {0, {&store::session_channels_stereo, &store::cfg_channels_stereo}, 2},
    {1, {&store::session_channels_mono, &store::cfg_channels_mono}, 1},
    {2, {&store::session_channels_stereo, &store::cfg_channels_stereo}, 2},
}};
inline constexpr counter_pair channels_other{&store::session_channels_other,
                                             &store::cfg_channels_other};

void tally_codec(store& s, std::string_view codec) noexcept;
void tally_encoding(store& s, std::string_view encoding) noexcept;
void tally_sample_rate(store& s, std::int32_t sample_rate) noexcept;
// Raises a bits pair only when `encoding` is "lossless".
void tally_bits(store& s, std::int32_t bits_per_sample, std::string_view encoding) noexcept;
// Returns the channel number that the compression figure uses.
std::int32_t tally_channels(store& s, std::int32_t channels) noexcept;

}  // namespace tallyscope
