// The session and total codecs reports.

#include <gtest/gtest.h>

#include "report_fixture.h"

namespace tallyscope::testing {
namespace {

// The part that both scopes share while their bins are zero. Tests below rely on its layout by
// position: its last eight lines are the bits heading, the six bits bins and the closing line, so
// a line added here moves the indexes they use.
const lines zero_sections{
    "-------- encoding --------",
    "lossless: 0",
    "lossy: 0",
    "-------- channels --------",
    "stereo: 0",
    "mono: 0",
    "other: 0",
    "-------- sample rate --------",
    "11025Hz: 0",
    "22050Hz: 0",
    "44100Hz: 0",
    "48000Hz: 0",
    "88200Hz: 0",
    "96000Hz: 0",
    "192000Hz: 0",
    "other: 0",
    "-------- bits per sample --------",
    "8bits: 0",
    "12bits: 0",
    "16bits: 0",
    "24bits: 0",
    "32bits: 0",
    "other: 0",
    "-----------------",
};

// Three FLAC tracks (lossless, stereo, 44100 Hz, 16 bits) and one MP3 (lossy, mono, 48000 Hz).
const lines flac_and_mp3{
    "FLAC: 3",
    "MP3: 1",
    "-------- encoding --------",
    "lossless: 3",
    "lossy: 1",
    "-----------------",
    "lossless/lossy: 75.0000000% / 25.0000000%",
    "-------- channels --------",
    "stereo: 3",
    "mono: 1",
    "other: 0",
    "-----------------",
    "stereo/mono: 75.0000000% / 25.0000000%",
    "-------- sample rate --------",
    "11025Hz: 0",
    "22050Hz: 0",
    "44100Hz: 3",
    "48000Hz: 1",
    "88200Hz: 0",
    "96000Hz: 0",
    "192000Hz: 0",
    "other: 0",
    "-----------------",
    "44.1kHz(CD)/48kHz(DVD): 75.0000000% / 25.0000000%",
    "-------- bits per sample --------",
    "8bits: 0",
    "12bits: 0",
    "16bits: 3",
    "24bits: 0",
    "32bits: 0",
    "other: 0",
    "-----------------",
    "16bits/24bits: 100.0000000% / 0.0000000%",
    "-----------------",
};

// The titles are kept apart from the bodies, so that one body can be expected of both scopes.
const lines session_title{"======== session codecs ========"};
const lines total_title{"======== total codecs ========"};

class codecs_report : public report_test {
  protected:
    // The bits bins add up to 3 while the other sections add up to 4, because the MP3 track has no
    // bit depth to count. That is why 16 bits have a share of 100 % where stereo has 3 / 4, or 75
    // %.
    void session_flac_and_mp3() {
        tallies.session_codec_flac = 3;
        tallies.session_codec_mp3 = 1;
        tallies.session_lossless = 3;
        tallies.session_lossy = 1;
        tallies.session_channels_stereo = 3;
        tallies.session_channels_mono = 1;
        tallies.session_rate_44100 = 3;
        tallies.session_rate_48000 = 1;
        tallies.session_bits_16 = 3;
    }
    // The same counts as in session_flac_and_mp3(), in the bins of the total scope, so that both
    // reports have to give the same body.
    void total_flac_and_mp3() {
        tallies.cfg_codec_flac = 3;
        tallies.cfg_codec_mp3 = 1;
        tallies.cfg_lossless = 3;
        tallies.cfg_lossy = 1;
        tallies.cfg_channels_stereo = 3;
        tallies.cfg_channels_mono = 1;
        tallies.cfg_rate_44100 = 3;
        tallies.cfg_rate_48000 = 1;
        tallies.cfg_bits_16 = 3;
    }
};

// A section whose bins are all zero leaves out its summary, which is a line of dashes and a line
// of shares, and a codec with a count of 0 gets no line.
TEST_F(codecs_report, zero_forms_have_no_codec_lines_and_no_summaries) {
    EXPECT_REPORT(run(6), joined(session_title, zero_sections));
    EXPECT_REPORT(run(7), joined(total_title, zero_sections));
}

TEST_F(codecs_report, the_total_report_ends_with_its_reset_line) {
    set_stamp(&store::cfg_codecs_reset_year, &store::cfg_codecs_reset_month,
              &store::cfg_codecs_reset_day, &store::cfg_codecs_reset_hour,
              &store::cfg_codecs_reset_minute, &store::cfg_codecs_reset_second,
              {1999, 12, 31, 23, 59, 59});
    // The reset line comes after the closing line of dashes, so it is joined on last.
    EXPECT_REPORT(run(7), joined(joined(total_title, zero_sections),
                                 {"(last reset: 1999-12-31  23h 59m 59s)"}));
    EXPECT_REPORT(run(6), joined(session_title, zero_sections));
}

// The order of the steps matters: the total report is checked while only the session bins are
// filled, which shows that they don't leak into it. Once both scopes hold the same counts, a
// mix-up could no longer be seen.
TEST_F(codecs_report, each_scope_reads_its_own_bins) {
    session_flac_and_mp3();
    EXPECT_REPORT(run(6), joined(session_title, flac_and_mp3));
    EXPECT_REPORT(run(7), joined(total_title, zero_sections));
    total_flac_and_mp3();
    EXPECT_REPORT(run(7), joined(total_title, flac_and_mp3));
}

// Each codec has a count of its own, so a swapped line or bin shows up.
TEST_F(codecs_report, codec_lines_follow_the_report_order) {
    tallies.cfg_codec_cdda = 1;
    tallies.cfg_codec_flac = 2;
    tallies.cfg_codec_mp3 = 3;
    tallies.cfg_codec_mp2 = 4;
    tallies.cfg_codec_pcm = 5;
    tallies.cfg_codec_monkeys_audio = 6;
    tallies.cfg_codec_tak = 7;
    tallies.cfg_codec_alac = 8;
    tallies.cfg_codec_musepack = 9;
    tallies.cfg_codec_optimfrog = 10;
    tallies.cfg_codec_dualstream = 11;
    tallies.cfg_codec_vorbis = 12;
    tallies.cfg_codec_speex = 13;
    tallies.cfg_codec_true_audio = 14;
    tallies.cfg_codec_wavpack = 15;
    tallies.cfg_codec_wma = 16;
    tallies.cfg_codec_aac = 17;
    tallies.cfg_codec_shorten = 18;
    // The largest 32-bit unsigned value; printed as a signed number it would come out as -1.
    tallies.cfg_codec_other = 4294967295u;
    const lines codecs{
        "CDDA: 1",
        "FLAC: 2",
        "MP3: 3",
        "MP2: 4",
        "PCM: 5",
        "Monkey's Audio: 6",
        "TAK: 7",
        "ALAC: 8",
        "Musepack: 9",
        "OptimFROG: 10",
        "DualStream: 11",
        "Vorbis: 12",
        "Speex: 13",
        "True Audio: 14",
        "Wavpack: 15",
        "WMA: 16",
        "AAC: 17",
        "Shorten: 18",
        "other: 4294967295",
    };
    // The sections stay in their zero form although codecs are counted: they are read from their
    // own bins, not derived from the codec lines.
    EXPECT_REPORT(run(7), joined(joined(total_title, codecs), zero_sections));
}

// The channels add up to 2 + 1 + 1 = 4, so stereo is 50 % and mono 25 %, and the quarter for
// "other" appears in neither share. Of the 3 tracks with a sample rate none is at 44100 or 48000
// Hz, yet the summary is printed, with two zero shares.
TEST_F(codecs_report, bins_outside_the_chosen_two_count_in_the_total_only) {
    tallies.session_channels_stereo = 2;
    tallies.session_channels_mono = 1;
    tallies.session_channels_other = 1;
    tallies.session_rate_11025 = 1;
    tallies.session_rate_192000 = 2;
    const lines written = run(6);
    // The title, the zero form's 24 lines and two summaries of two lines each, for channels and
    // sample rate: 29 lines.
    ASSERT_EQ(written.size(), 1 + zero_sections.size() + 4);
    // Without codec lines the encoding section takes indexes 1 to 3, so channels start at 4. Their
    // summary at 8 and 9 moves the sample rate heading to 10, and its eight bins end at 18.
    EXPECT_EQ(written[4], "-------- channels --------");
    EXPECT_EQ(written[8], "-----------------");
    EXPECT_EQ(written[9], "stereo/mono: 50.0000000% / 25.0000000%");
    EXPECT_EQ(written[19], "-----------------");
    EXPECT_EQ(written[20], "44.1kHz(CD)/48kHz(DVD): 0.0000000% / 0.0000000%");
}

// Lossy tracks that fill no bits bin: the encoding section gets its summary, the bits section
// doesn't.
TEST_F(codecs_report, lossy_tracks_only_leave_the_bits_section_without_summary) {
    tallies.session_codec_vorbis = 2;
    tallies.session_lossy = 2;
    const lines written = run(6);
    ASSERT_GE(written.size(), 7u);
    EXPECT_EQ(written[1], "Vorbis: 2");
    EXPECT_EQ(written[6], "lossless/lossy: 0.0000000% / 100.0000000%");
    // The bits heading, its six bins and the closing line. A summary would push the heading out of
    // these eight lines and make the comparison fail.
    const lines bits_and_end(written.end() - 8, written.end());
    EXPECT_REPORT(bits_and_end, lines(zero_sections.end() - 8, zero_sections.end()));
}

// Each bin holds 2147483648, and their sum, 4294967296, is 0 in 32 bits. Dividing by it gives
// infinite shares. The summary is still printed, unlike in the zero form, so whether it appears
// doesn't hang on the wrapped sum.
TEST_F(codecs_report, a_section_total_that_wraps_to_zero_gives_infinite_shares) {
    tallies.cfg_lossless = 0x80000000u;
    tallies.cfg_lossy = 0x80000000u;
    const lines written = run(7);
    ASSERT_GE(written.size(), 6u);
    // Index 5 because no codec bin is set: the title, the heading, the two bins and the dashes
    // come before it.
    EXPECT_EQ(written[5], "lossless/lossy: inf% / inf%");
}

}  // namespace
}  // namespace tallyscope::testing
