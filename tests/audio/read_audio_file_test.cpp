// Real files made by the standard encoders (sox for the source sine, then flac, lame, oggenc,
// opusenc, wavpack), tagged with the encoders' own options, read back field by field. A case whose
// encoder is not installed is skipped and says which one is missing (in CI it fails).

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "audio_file.h"
#include "formats.h"
#include "handmade_id3v2.h"
#include "missing_install.h"
#include "placeholders.h"
#include "shell.h"
#include "temp_folder.h"

namespace tallyscope::audio {
namespace {

namespace fs = std::filesystem;
using testing::has_tool;
using testing::quoted;
using testing::run;
using testing::temp_folder;
using testing::write_file;

using field = std::optional<std::string_view>;  // nullopt: the field must be absent

struct sine {
    int rate;
    int bits;
    int channels;
    std::string_view sox_options = "";  // such as the sample encoding
};

// How the case's file is made.
struct recipe {
    std::string_view tool;  // skipped when missing; sox is always needed
    sine source;
    std::string_view file;
    // {in} is the source WAV, {out} the file; empty when sox writes the file itself.
    std::string_view command;
    void (*finish)(const fs::path&) = nullptr;  // changes the file after encoding
};

struct expected_stream {
    std::string_view codec;
    std::string_view encoding;
    std::string_view samplerate;
    std::string_view bits;
    std::string_view channels;
    // kbps, inclusive. An MP3's average comes out a little above its nominal rate because the
    // headers weigh on a file of three seconds; a VBR codec spends little on a sine.
    int bitrate_low;
    int bitrate_high;
};

struct expected_tags {
    field date;
    field rating;
    field play_count;
    field title;
};

struct encoded_case {
    std::string_view name;
    recipe make;
    expected_stream stream;
    expected_tags tags;
};

void add_popm_4_with_counter_42(const fs::path& file) {
    testing::prepend_id3v2(file, testing::popm_frame(196, 42));
}
void add_popm_5_and_pcnt_7(const fs::path& file) {
    testing::prepend_id3v2(file, testing::popm_frame(255, 42) + testing::pcnt_frame(7));
}

constexpr int length = 3;  // seconds of every sine
constexpr sine cd = {44100, 16, 2};
constexpr expected_tags untagged = {std::nullopt, std::nullopt, std::nullopt, std::nullopt};

const encoded_case encoded_cases[] = {
    {"flac_16_bit_stereo",
     {"flac", cd, "01. Intro.flac",
      "flac -s -T DATE=1997 -T RATING=4 -T PLAY_COUNT=12 -T TITLE=Intro -o {out} {in}"},
     {"FLAC", "lossless", "44100", "16", "2", 100, 1411},
     {"1997", "4", "12", "Intro"}},
    {"flac_24_bit_mono_96k_untagged",
     {"flac", {96000, 24, 1}, "hires.flac", "flac -s -o {out} {in}"},
     {"FLAC", "lossless", "96000", "24", "1", 100, 2304},
     untagged},
    {"ogg_flac",
     {"flac", {48000, 16, 2}, "ogg.oga", "flac -s --ogg -T DATE=2003-05-12 -o {out} {in}"},
     {"FLAC", "lossless", "48000", "16", "2", 100, 1536},
     {"2003-05-12", std::nullopt, std::nullopt, std::nullopt}},
    {"flac_named_mp3_reads_as_flac",
     {"flac", cd, "misnamed.mp3", "flac -s -o {out} {in}"},
     {"FLAC", "lossless", "44100", "16", "2", 100, 1411},
     untagged},
    {"mp3_cbr_with_txxx_frames",
     {"lame", cd, "cbr.mp3",
      "lame --quiet -b 128 --ty 2001 --tt Intro --tv TXXX=RATING=3 --tv TXXX=PLAY_COUNT=9 "
      "{in} {out}"},
     {"MP3", "lossy", "44100", "", "2", 128, 130},
     {"2001", "3", "9", "Intro"}},
    {"mp3_popularimeter",
     {"lame", cd, "popm.mp3", "lame --quiet -b 192 {in} {out}", add_popm_4_with_counter_42},
     {"MP3", "lossy", "44100", "", "2", 192, 195},
     {std::nullopt, "4", "42", std::nullopt}},
    {"mp3_play_counter_before_popularimeter",
     {"lame", cd, "pcnt.mp3", "lame --quiet -b 192 {in} {out}", add_popm_5_and_pcnt_7},
     {"MP3", "lossy", "44100", "", "2", 192, 195},
     {std::nullopt, "5", "7", std::nullopt}},
    {"mp3_mono_32k",
     {"lame", {32000, 16, 1}, "mono.mp3", "lame --quiet -m m -b 64 {in} {out}"},
     {"MP3", "lossy", "32000", "", "1", 64, 66},
     untagged},
    {"vorbis_with_comments",
     {"oggenc",
      {48000, 16, 1},
      "vorbis.ogg",
      "oggenc -Q -b 96 -c DATE=2005 -c RATING=5 -c PLAY_COUNT=7 -o {out} {in}"},
     {"Vorbis", "lossy", "48000", "", "1", 8, 140},
     {"2005", "5", "7", std::nullopt}},
    {"opus_in_ogg_file",
     {"opusenc", cd, "speech.ogg",
      "opusenc --quiet --bitrate 96 --comment RATING=2 --date 2010 {in} {out}"},
     {"Opus", "lossy", "48000", "", "2", 60, 160},
     {"2010", "2", std::nullopt, std::nullopt}},
    {"speex",
     {"speexenc", {16000, 16, 1}, "voice.spx", "speexenc --comment RATING=1 {in} {out}"},
     {"Speex", "lossy", "16000", "", "1", 5, 64},
     {std::nullopt, "1", std::nullopt, std::nullopt}},
    {"wavpack_lossless_with_ape_items",
     {"wavpack", cd, "lossless.wv",
      "wavpack -q -y -w Year=1999 -w Rating=3 -w Play_Count=5 {in} -o {out}"},
     {"WavPack", "lossless", "44100", "16", "2", 100, 1411},
     {"1999", "3", "5", std::nullopt}},
    {"wavpack_hybrid_lossy",
     {"wavpack", cd, "lossy.wv", "wavpack -q -y -b256 {in} -o {out}"},
     {"WavPack", "lossy", "44100", "", "2", 200, 300},
     untagged},
    {"wav_16_bit_stereo",
     {"sox", cd, "cd.wav", ""},
     {"PCM", "lossless", "44100", "16", "2", 1411, 1411},
     untagged},
    {"wav_8_bit_mono",
     {"sox", {22050, 8, 1}, "low.wav", ""},
     {"PCM", "lossless", "22050", "8", "1", 176, 176},
     untagged},
    {"wav_24_bit_six_channels",
     {"sox", {48000, 24, 6}, "surround.wav", ""},
     {"PCM", "lossless", "48000", "24", "6", 6912, 6912},
     untagged},
    {"wav_32_bit_float",
     {"sox", {44100, 32, 2, "-e floating-point"}, "float.wav", ""},
     {"PCM", "lossless", "44100", "32", "2", 2822, 2822},
     untagged},
    {"aiff_16_bit_stereo",
     {"sox", cd, "tone.aiff", ""},
     {"PCM", "lossless", "44100", "16", "2", 1411, 1411},
     untagged},
};

// Makes the case's file in `folder`; the reason when it cannot.
std::optional<std::string> make_file(const recipe& c, const fs::path& folder) {
    for (const auto tool : {std::string_view("sox"), c.tool}) {
        if (!has_tool(tool)) return std::string(tool) + " is not installed";
    }
    const auto out = folder / c.file;
    const auto source = c.command.empty() ? out : folder / "source.wav";
    const auto sox = "sox -n -r " + std::to_string(c.source.rate) + " -b " +
                     std::to_string(c.source.bits) + " -c " + std::to_string(c.source.channels) +
                     " " + std::string(c.source.sox_options) + " " + quoted(source) + " synth " +
                     std::to_string(length) + " sine 440";
    if (!run(sox)) return "sox failed: " + sox;
    if (!c.command.empty()) {
        const auto command = testing::with_placeholders(
            c.command, {{"{in}", quoted(source)}, {"{out}", quoted(out)}});
        if (!run(command)) return "the encoder failed: " + command;
    }
    if (c.finish != nullptr) c.finish(out);
    return std::nullopt;
}

void expect_field(const audio_fields& read, const std::string& name, field expected) {
    const auto found = read.fields.find(name);
    if (!expected) {
        EXPECT_EQ(found, read.fields.end()) << name << " should be absent, is " << found->second;
    } else if (found == read.fields.end()) {
        ADD_FAILURE() << name << " is absent, should be " << *expected;
    } else {
        EXPECT_EQ(found->second, *expected) << name;
    }
}

void PrintTo(const encoded_case& c, std::ostream* out) { *out << c.name; }

class audio_encoded_file : public ::testing::TestWithParam<encoded_case> {
  protected:
    temp_folder folder_;
};

TEST_P(audio_encoded_file, reads_the_fields_the_module_samples) {
    const auto& [name, make, stream, tags] = GetParam();
    if (auto reason = make_file(make, folder_.path())) TALLYSCOPE_MISSING_INSTALL(*reason);
    const auto file = folder_ / make.file;

    const auto result = read_audio_file(file);

    ASSERT_TRUE(result.ok()) << result.error;
    const auto& read = result.fields;
    expect_field(read, "info:codec", stream.codec);
    expect_field(read, "info:encoding", stream.encoding);
    expect_field(read, "samplerate", stream.samplerate);
    expect_field(read, "__bitspersample", stream.bits);
    expect_field(read, "__channels", stream.channels);
    expect_field(read, "length_seconds", std::to_string(length));
    expect_field(read, "filesize", std::to_string(fs::file_size(file)));
    expect_field(read, "filename", fs::path(make.file).stem().string());
    expect_field(read, "date", tags.date);
    expect_field(read, "rating", tags.rating);
    expect_field(read, "play_count", tags.play_count);
    expect_field(read, "title", tags.title);
    ASSERT_TRUE(read.fields.contains("bitrate"));
    const int bitrate = std::stoi(read.fields.at("bitrate"));
    EXPECT_GE(bitrate, stream.bitrate_low);
    EXPECT_LE(bitrate, stream.bitrate_high);
}

INSTANTIATE_TEST_SUITE_P(encoders, audio_encoded_file, ::testing::ValuesIn(encoded_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// The MusicBrainz recording id, as each tag format holds it. A release track's id is another
// thing: it names no recording.
struct recording_case {
    std::string_view name;
    recipe make;
    field recording;
};

constexpr std::string_view recording_id = "8f3471b5-7e6a-48da-86a9-c1c07a0f47ae";

void add_musicbrainz_ufid(const fs::path& file) {
    testing::prepend_id3v2(
        file, testing::ufid_frame("http://musicbrainz.org", std::string(recording_id)));
}

const recording_case recording_cases[] = {
    {"flac_vorbis_comment",
     {"flac", cd, "a.flac",
      "flac -s -T MUSICBRAINZ_TRACKID=8f3471b5-7e6a-48da-86a9-c1c07a0f47ae -o {out} {in}"},
     recording_id},
    {"ogg_vorbis_comment",
     {"oggenc", cd, "a.ogg",
      "oggenc -Q -c MUSICBRAINZ_TRACKID=8f3471b5-7e6a-48da-86a9-c1c07a0f47ae -o {out} {in}"},
     recording_id},
    {"wavpack_ape_item",
     {"wavpack", cd, "a.wv",
      "wavpack -q -y -w MUSICBRAINZ_TRACKID=8f3471b5-7e6a-48da-86a9-c1c07a0f47ae {in} -o {out}"},
     recording_id},
    {"mp3_musicbrainz_ufid",
     {"lame", cd, "ufid.mp3", "lame --quiet {in} {out}", add_musicbrainz_ufid},
     recording_id},
    {"mp3_txxx_track_id",
     {"lame", cd, "txxx.mp3",
      "lame --quiet --tv 'TXXX=MusicBrainz Track Id=8f3471b5-7e6a-48da-86a9-c1c07a0f47ae' {in} "
      "{out}"},
     recording_id},
    {"mp3_txxx_release_track_id_is_no_recording",
     {"lame", cd, "release.mp3",
      "lame --quiet --tv 'TXXX=MusicBrainz Release Track Id=0d2c4a4c-5b0e-4bb1-9b1e-1c2b3a4d5e6f' "
      "{in} {out}"},
     std::nullopt},
    {"flac_untagged", {"flac", cd, "plain.flac", "flac -s -o {out} {in}"}, std::nullopt},
};

void PrintTo(const recording_case& c, std::ostream* out) { *out << c.name; }

class audio_recording_id : public ::testing::TestWithParam<recording_case> {
  protected:
    temp_folder folder_;
};

TEST_P(audio_recording_id, is_read_from_the_tag_that_holds_it) {
    const auto& [name, make, recording] = GetParam();
    if (auto reason = make_file(make, folder_.path())) TALLYSCOPE_MISSING_INSTALL(*reason);
    const auto result = read_audio_file(folder_ / make.file);
    ASSERT_TRUE(result.ok()) << result.error;
    expect_field(result.fields, "musicbrainz_trackid", recording);
}

INSTANTIATE_TEST_SUITE_P(tags, audio_recording_id, ::testing::ValuesIn(recording_cases),
                         [](const auto& test) { return std::string(test.param.name); });

struct refused_case {
    std::string_view name;
    std::string_view file;
    std::optional<std::string_view> content;  // written to the file, where given
    void (*make)(const fs::path& file);       // makes something else at the path, where not null
    std::string_view error;
};

void make_folder(const fs::path& file) { fs::create_directory(file); }
// Reading a pipe would wait for a writer that never comes.
void make_pipe(const fs::path& file) { run("mkfifo " + quoted(file)); }
void make_dangling_link(const fs::path& file) { fs::create_symlink("nowhere.flac", file); }
void make_link_loop(const fs::path& file) { fs::create_symlink(file.filename(), file); }
// 16 MiB of nothing (a hole: no disk is used), then MPEG audio frames (layer 3, 128 kbps,
// 44.1 kHz). Only a search of the whole file finds them; the first bytes say it is no audio.
void make_frames_after_a_hole(const fs::path& file) {
    constexpr std::size_t frame_size = 417;
    std::string frame(frame_size, '\0');
    frame.replace(0, 4, "\xFF\xFB\x90\x00");
    write_file(file, "");
    fs::resize_file(file, 16 << 20);
    std::ofstream out(file, std::ios::binary | std::ios::in | std::ios::ate);
    for (int i = 0; i < 8; ++i) out << frame;
}

// An AIFF file whose COMM chunk states 17928 bits a sample (one channel, 8 frames, 8000 Hz).
constexpr char aiff_too_deep[] =
    "FORM\0\0\0\x3e"
    "AIFF"
    "COMM\0\0\0\x12"
    "\0\x01"
    "\0\0\0\x08"
    "\x46\x08"
    "\x40\x0b\xfa\0\0\0\0\0\0\0"
    "SSND\0\0\0\x18"
    "\0\0\0\0"
    "\0\0\0\0"
    "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0";

const refused_case refused_cases[] = {
    {"text_file", "notes.txt", "Side A: three songs\n", nullptr, "not an audio file"},
    {"text_named_like_audio", "song.mp3", "not really a song\n", nullptr, "not an audio file"},
    // A module format without a signature would take any file; it is not read.
    {"text_named_like_module", "tune.mod", "not really a tune\n", nullptr, "not an audio file"},
    // The Musepack reader takes any bytes for a stream of its oldest versions (25 hours of it for
    // a page of text): the file's mark decides.
    {"text_named_like_musepack", "notes.mpc", "Side A: three songs, side B: two\n", nullptr,
     "not an audio file"},
    {"text_named_like_musepack_7", "notes.mp+", "Side A: three songs\n", nullptr,
     "not an audio file"},
    {"text_named_like_musepack_8", "notes.mpp", "Side A: three songs\n", nullptr,
     "not an audio file"},
    // Damaged past reading: no format stores samples deeper than 64 bits.
    {"aiff_with_17928_bit_samples", "deep.aiff",
     std::string_view(aiff_too_deep, sizeof aiff_too_deep - 1), nullptr, "not an audio file"},
    // The MPEG reader would search the whole file for a frame (a minute and a half per GB).
    {"mpeg_frames_after_a_hole", "hole.mp3", std::nullopt, make_frames_after_a_hole,
     "not an audio file"},
    {"truncated_flac", "cut.flac", std::string_view("fLaC\0\0\0\x22\x10\x00\x10", 11), nullptr,
     "not an audio file"},
    {"empty_file", "empty.flac", "", nullptr, "empty file"},
    {"missing_file", "gone.flac", std::nullopt, nullptr, "cannot open: No such file or directory"},
    {"folder", "album.flac", std::nullopt, make_folder, "cannot open: Is a directory"},
    {"named_pipe", "pipe.flac", std::nullopt, make_pipe, "not a regular file"},
    {"dangling_link", "gone.flac", std::nullopt, make_dangling_link,
     "cannot open: No such file or directory"},
    {"link_loop", "loop.mp3", std::nullopt, make_link_loop,
     "cannot open: Too many levels of symbolic links"},
};

void PrintTo(const refused_case& c, std::ostream* out) { *out << c.name; }

class audio_refused_file : public ::testing::TestWithParam<refused_case> {
  protected:
    temp_folder folder_;
};

TEST_P(audio_refused_file, gives_a_clear_reason) {
    const auto& refused = GetParam();
    const auto file = folder_ / refused.file;
    if (refused.content) write_file(file, *refused.content);
    if (refused.make != nullptr) refused.make(file);

    const auto result = read_audio_file(file);

    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error, refused.error);
    EXPECT_TRUE(result.fields.fields.empty());
}

INSTANTIATE_TEST_SUITE_P(files, audio_refused_file, ::testing::ValuesIn(refused_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// No reader is lenient: a page of text is no audio file under any name a folder search takes.
TEST(audio_refused_file, text_under_every_audio_extension_is_no_audio_file) {
    temp_folder folder;
    for (const auto& format : format_table) {
        for (const auto extension : format.extensions) {
            if (extension.empty()) continue;
            const auto file = folder / ("notes." + std::string(extension));
            write_file(file, "Side A: three songs, side B: two. Recorded live, mixed at home.\n");
            EXPECT_EQ(read_audio_file(file).error, "not an audio file") << file;
        }
    }
}

TEST(audio_unreadable_file, gives_the_system_reason) {
    temp_folder folder;
    const auto file = folder / "locked.wav";
    write_file(file, "RIFF");
    fs::permissions(file, fs::perms::none);
    if (std::FILE* opened = std::fopen(file.c_str(), "rb")) {
        std::fclose(opened);
        GTEST_SKIP() << "this process reads files without read permission (it runs as root), so "
                        "removing the permission cannot make a file unreadable";
    }

    const auto result = read_audio_file(file);

    EXPECT_EQ(result.error, "cannot open: Permission denied");
}

}  // namespace
}  // namespace tallyscope::audio
