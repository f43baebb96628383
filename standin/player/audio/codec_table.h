#pragma once
// Which codec name and encoding a file reports for `$info(codec)` and `$info(encoding)`. The names
// are those that the module's codec tally looks for ("FLAC", "MP3", "WavPack", ...); other codecs
// carry their usual name. A stream that cannot be named gives empty texts.

#include <array>
#include <cstdint>
#include <string_view>

#include "formats.h"

namespace tallyscope::audio {

// What a container says about the stream inside it, where it can hold more than one kind.
namespace stream_code {
inline constexpr std::uint32_t any = 0xFFFFFFFF;
inline constexpr std::uint32_t unknown = 0;
// MPEG audio: the layer, 1 to 3.
// MP4 and ASF:
inline constexpr std::uint32_t aac = 1;
inline constexpr std::uint32_t alac = 2;
inline constexpr std::uint32_t wma = 1;
inline constexpr std::uint32_t wma_lossless = 2;
// WAV: the format tag of the fmt chunk.
inline constexpr std::uint32_t wav_pcm = 0x0001;
inline constexpr std::uint32_t wav_adpcm = 0x0002;
inline constexpr std::uint32_t wav_float = 0x0003;
inline constexpr std::uint32_t wav_ima_adpcm = 0x0011;
inline constexpr std::uint32_t wav_mpeg = 0x0050;
inline constexpr std::uint32_t wav_mpeg_layer3 = 0x0055;
// A layout the fmt chunk does not name; TagLib does not report the sub-format, which in practice
// is PCM.
inline constexpr std::uint32_t wav_extensible = 0xFFFE;
// AIFF: the AIFF-C compression type as a four-character code; plain AIFF gives `unknown`.
constexpr std::uint32_t fourcc(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) << 24 | std::uint32_t(std::uint8_t(b)) << 16 |
           std::uint32_t(std::uint8_t(c)) << 8 | std::uint32_t(std::uint8_t(d));
}
constexpr std::uint32_t fourcc(const char (&code)[5]) {
    return fourcc(code[0], code[1], code[2], code[3]);
}
// WavPack: lossless, or lossy (hybrid mode without its correction file).
inline constexpr std::uint32_t wavpack_lossy = 0;
inline constexpr std::uint32_t wavpack_lossless = 1;
}  // namespace stream_code

inline constexpr std::string_view lossless = "lossless";
inline constexpr std::string_view lossy = "lossy";
// Tracker modules are rendered from instruments and note data.
inline constexpr std::string_view synthesized = "synthesized";

struct codec_info {
    std::string_view codec;
    std::string_view encoding;
};

struct codec_row {
    container kind;
    std::uint32_t code;  // stream_code::any matches every code
    codec_info info;
};

// First matching row wins.
inline constexpr std::array codec_table = {
    codec_row{container::flac, stream_code::any, {"FLAC", lossless}},
    codec_row{container::ogg_flac, stream_code::any, {"FLAC", lossless}},
    codec_row{container::vorbis, stream_code::any, {"Vorbis", lossy}},
    codec_row{container::opus, stream_code::any, {"Opus", lossy}},
    codec_row{container::speex, stream_code::any, {"Speex", lossy}},
    codec_row{container::mpeg, 1, {"MP1", lossy}},
    codec_row{container::mpeg, 2, {"MP2", lossy}},
    codec_row{container::mpeg, 3, {"MP3", lossy}},
    codec_row{container::mp4, stream_code::aac, {"AAC", lossy}},
    codec_row{container::mp4, stream_code::alac, {"ALAC", lossless}},
    codec_row{container::asf, stream_code::wma, {"WMA", lossy}},
    codec_row{container::asf, stream_code::wma_lossless, {"WMA", lossless}},
    codec_row{container::wav, stream_code::wav_pcm, {"PCM", lossless}},
    codec_row{container::wav, stream_code::wav_float, {"PCM", lossless}},
    codec_row{container::wav, stream_code::wav_extensible, {"PCM", lossless}},
    codec_row{container::wav, stream_code::wav_mpeg_layer3, {"MP3", lossy}},
    codec_row{container::wav, stream_code::wav_mpeg, {"MP2", lossy}},
    codec_row{container::wav, stream_code::wav_adpcm, {"ADPCM", lossy}},
    codec_row{container::wav, stream_code::wav_ima_adpcm, {"IMA ADPCM", lossy}},
    codec_row{container::aiff, stream_code::unknown, {"PCM", lossless}},
    codec_row{container::aiff, stream_code::fourcc("NONE"), {"PCM", lossless}},
    codec_row{container::aiff, stream_code::fourcc("twos"), {"PCM", lossless}},
    codec_row{container::aiff, stream_code::fourcc("sowt"), {"PCM", lossless}},
    codec_row{container::aiff, stream_code::fourcc("fl32"), {"PCM", lossless}},
    codec_row{container::aiff, stream_code::fourcc("fl64"), {"PCM", lossless}},
    codec_row{container::wavpack, stream_code::wavpack_lossless, {"WavPack", lossless}},
    codec_row{container::wavpack, stream_code::wavpack_lossy, {"WavPack", lossy}},
    codec_row{container::monkeys_audio, stream_code::any, {"Monkey's Audio", lossless}},
    codec_row{container::musepack, stream_code::any, {"Musepack", lossy}},
    codec_row{container::true_audio, stream_code::any, {"True Audio", lossless}},
    codec_row{container::s3m, stream_code::any, {"S3M", synthesized}},
    codec_row{container::it, stream_code::any, {"IT", synthesized}},
    codec_row{container::xm, stream_code::any, {"XM", synthesized}},
};

constexpr codec_info codec_of(container kind, std::uint32_t code) {
    for (const auto& row : codec_table) {
        if (row.kind == kind && (row.code == stream_code::any || row.code == code)) return row.info;
    }
    return {};
}

// Every readable kind of file names at least one codec.
static_assert(covers_every_format(codec_table));

}  // namespace tallyscope::audio
