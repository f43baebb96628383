// How a started track is sorted into its codec, encoding, sample-rate, bits and channel bins.

#include "classification.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "new_track_fixture.h"

namespace tallyscope::testing {
namespace {

// Feeds one or more tracks into a fresh store and checks which counters rose in the session scope
// and in the total scope. Each counter_pair joins the two counters of one bin through member
// pointers, so the same checks run over codecs, encodings, sample rates, depths and channels.
// Parameterized cases cover single tracks, with a separate suite for the encoding text because it
// decides whether the depth is counted. The last test adds up a mixed session against the
// component's own tables.
template <class Table>
std::uint32_t session_sum(const store& s, const Table& table, counter_pair other) {
    // The catch-all pair is passed on its own and opens the sum, because the loop adds only the
    // rows of the table. Without it a track of an unlisted kind would be missing from the sum.
    std::uint32_t sum = s.*other.session;
    for (const auto& row : table) sum += s.*row.pair.session;
    return sum;
}

// The bins as the test sees them, independent of the component's tables.
struct bin_case {
    // gtest wants parameter names to be unique within an instantiation and made of letters, digits
    // and underscores, so the names spell out spaces, signs and case instead of showing them.
    const char* name;
    // Only the fields that differ from the ordinary track. An empty set would start the ordinary
    // track itself.
    track_changes changes;
    // The pair expected to rise by one in both scopes. It is written out by hand in each case, so
    // a wrong row in a component table cannot also change the expectation.
    counter_pair raised;
};
// gtest finds this overload through the argument's namespace and prints the case name on a
// failure. Without it the message would show the raw bytes of the struct.
void PrintTo(const bin_case& c, std::ostream* out) { *out << c.name; }

class bins : public ::testing::TestWithParam<bin_case> {
  protected:
    // New for each case, so the expected counts are absolute values and not differences.
    new_track_fixture f;
};

// Every bin of each property a track is sorted by, as the test sees them.
struct property_bins {
    const char* name;
    // Lists the catch-all pair too where the property has one, so that a sum of 1 holds for
    // unlisted values as well. Encoding has none: a text that is neither lossless nor lossy raises
    // nothing. A bin added to the component must be added here, or a track landing in it gives a
    // sum of 0.
    std::vector<counter_pair> bins;
};

// clang-format off
const property_bins properties[] = {
    {"codec", {TALLYSCOPE_TWINS(codec_cdda), TALLYSCOPE_TWINS(codec_shorten), TALLYSCOPE_TWINS(codec_mp3),
               TALLYSCOPE_TWINS(codec_mp2), TALLYSCOPE_TWINS(codec_flac), TALLYSCOPE_TWINS(codec_pcm),
               TALLYSCOPE_TWINS(codec_monkeys_audio), TALLYSCOPE_TWINS(codec_tak), TALLYSCOPE_TWINS(codec_alac),
               TALLYSCOPE_TWINS(codec_musepack), TALLYSCOPE_TWINS(codec_optimfrog),
               TALLYSCOPE_TWINS(codec_dualstream), TALLYSCOPE_TWINS(codec_vorbis), TALLYSCOPE_TWINS(codec_speex),
               TALLYSCOPE_TWINS(codec_true_audio), TALLYSCOPE_TWINS(codec_wavpack), TALLYSCOPE_TWINS(codec_wma),
               TALLYSCOPE_TWINS(codec_aac), TALLYSCOPE_TWINS(codec_other)}},
    {"encoding", {TALLYSCOPE_TWINS(lossless), TALLYSCOPE_TWINS(lossy)}},
    {"sample rate", {TALLYSCOPE_TWINS(rate_11025), TALLYSCOPE_TWINS(rate_22050), TALLYSCOPE_TWINS(rate_44100),
                     TALLYSCOPE_TWINS(rate_48000), TALLYSCOPE_TWINS(rate_88200), TALLYSCOPE_TWINS(rate_96000),
                     TALLYSCOPE_TWINS(rate_192000), TALLYSCOPE_TWINS(rate_other)}},
    {"bits", {TALLYSCOPE_TWINS(bits_8), TALLYSCOPE_TWINS(bits_12), TALLYSCOPE_TWINS(bits_16),
              TALLYSCOPE_TWINS(bits_24), TALLYSCOPE_TWINS(bits_32), TALLYSCOPE_TWINS(bits_other)}},
    {"channels", {TALLYSCOPE_TWINS(channels_mono), TALLYSCOPE_TWINS(channels_stereo),
                  TALLYSCOPE_TWINS(channels_other)}},
};
// clang-format on

TEST_P(bins, raise_exactly_their_pair) {
    // The cases of this suite leave the encoding alone, so the track stays lossless and its depth
    // is counted. A case with a lossy encoding would give a bits sum of 0 and fail below; such
    // cases belong to encoding_gate.
    f.start(GetParam().changes);
    EXPECT_EQ(f.tallies.*GetParam().raised.session, 1u);
    EXPECT_EQ(f.tallies.*GetParam().raised.total, 1u);
    // One bin of every property, so a track cannot count as two codecs.
    for (const auto& property : properties)
        for (const scope in : {scope::session, scope::total}) {
            // Summed afresh for each property and scope. A track counted twice gives 2 and one not
            // counted gives 0, and the message names the property and scope.
            std::uint32_t sum = 0;
            for (const auto& bin : property.bins) sum += bin.read(f.tallies, in);
            EXPECT_EQ(sum, 1u) << property.name << (in == scope::session ? " session" : " total");
        }
}

// One case for each named codec, then near misses that must fall to codec_other. "MP3" raises the
// mp3 pair, while "mp3", "MP3 " and "MP3 (VBR)" each raise the catch-all, since a single differing
// byte is enough to miss.
INSTANTIATE_TEST_SUITE_P(
    codecs, bins,
    ::testing::Values(
        bin_case{
            "cdda", {{"info:codec", "CDDA"}}, {&store::session_codec_cdda, &store::cfg_codec_cdda}},
        bin_case{"shorten",
                 {{"info:codec", "Shorten"}},
                 {&store::session_codec_shorten, &store::cfg_codec_shorten}},
        bin_case{
            "flac", {{"info:codec", "FLAC"}}, {&store::session_codec_flac, &store::cfg_codec_flac}},
        bin_case{
            "mp3", {{"info:codec", "MP3"}}, {&store::session_codec_mp3, &store::cfg_codec_mp3}},
        bin_case{
            "mp2", {{"info:codec", "MP2"}}, {&store::session_codec_mp2, &store::cfg_codec_mp2}},
        bin_case{
            "pcm", {{"info:codec", "PCM"}}, {&store::session_codec_pcm, &store::cfg_codec_pcm}},
        bin_case{"monkeys_audio",
                 {{"info:codec", "Monkey's Audio"}},
                 {&store::session_codec_monkeys_audio, &store::cfg_codec_monkeys_audio}},
        bin_case{
            "tak", {{"info:codec", "TAK"}}, {&store::session_codec_tak, &store::cfg_codec_tak}},
        bin_case{
            "alac", {{"info:codec", "ALAC"}}, {&store::session_codec_alac, &store::cfg_codec_alac}},
        bin_case{"musepack",
                 {{"info:codec", "Musepack"}},
                 {&store::session_codec_musepack, &store::cfg_codec_musepack}},
        bin_case{"optimfrog",
                 {{"info:codec", "OptimFROG"}},
                 {&store::session_codec_optimfrog, &store::cfg_codec_optimfrog}},
        bin_case{"dualstream",
                 {{"info:codec", "DualStream"}},
                 {&store::session_codec_dualstream, &store::cfg_codec_dualstream}},
        bin_case{"vorbis",
                 {{"info:codec", "Vorbis"}},
                 {&store::session_codec_vorbis, &store::cfg_codec_vorbis}},
        bin_case{"speex",
                 {{"info:codec", "Speex"}},
                 {&store::session_codec_speex, &store::cfg_codec_speex}},
        bin_case{"true_audio",
                 {{"info:codec", "True Audio"}},
                 {&store::session_codec_true_audio, &store::cfg_codec_true_audio}},
        bin_case{"wavpack",
                 {{"info:codec", "WavPack"}},
                 {&store::session_codec_wavpack, &store::cfg_codec_wavpack}},
        bin_case{
            "aac", {{"info:codec", "AAC"}}, {&store::session_codec_aac, &store::cfg_codec_aac}},
        bin_case{
            "wma", {{"info:codec", "WMA"}}, {&store::session_codec_wma, &store::cfg_codec_wma}},
        // Byte for byte over the whole text: no case folding, trimming or prefix match.
        bin_case{"lower_case", {{"info:codec", "mp3"}}, codec_other},
        bin_case{"trailing_space", {{"info:codec", "MP3 "}}, codec_other},
        bin_case{"leading_space", {{"info:codec", " MP3"}}, codec_other},
        bin_case{"wavpack_lower_p", {{"info:codec", "Wavpack"}}, codec_other},
        bin_case{"with_suffix", {{"info:codec", "MP3 (VBR)"}}, codec_other},
        bin_case{"prefix_only", {{"info:codec", "Monkey"}}, codec_other},
        bin_case{"empty", {{"info:codec", ""}}, codec_other},
        bin_case{"unknown_field", {{"info:codec", "?"}}, codec_other},
        // A typographic apostrophe is other bytes.
        bin_case{"typographic_apostrophe", {{"info:codec", "Monkey\u2019s Audio"}}, codec_other}),
    by_case_name{});

// The text is read as a number first and the number must equal a listed rate exactly. There is no
// nearest match, so 32000 and 176400 go to the catch-all, and -44100 does too because the sign is
// kept.
INSTANTIATE_TEST_SUITE_P(
    sample_rates, bins,
    ::testing::Values(bin_case{"hz_11025",
                               {{"samplerate", "11025"}},
                               {&store::session_rate_11025, &store::cfg_rate_11025}},
                      bin_case{"hz_22050",
                               {{"samplerate", "22050"}},
                               {&store::session_rate_22050, &store::cfg_rate_22050}},
                      bin_case{"hz_44100",
                               {{"samplerate", "44100"}},
                               {&store::session_rate_44100, &store::cfg_rate_44100}},
                      bin_case{"hz_48000",
                               {{"samplerate", "48000"}},
                               {&store::session_rate_48000, &store::cfg_rate_48000}},
                      bin_case{"hz_88200",
                               {{"samplerate", "88200"}},
                               {&store::session_rate_88200, &store::cfg_rate_88200}},
                      bin_case{"hz_96000",
                               {{"samplerate", "96000"}},
                               {&store::session_rate_96000, &store::cfg_rate_96000}},
                      bin_case{"hz_192000",
                               {{"samplerate", "192000"}},
                               {&store::session_rate_192000, &store::cfg_rate_192000}},
                      // Tallied as read, before the 0 becomes 44100 for the compression figure.
                      bin_case{"zero", {{"samplerate", "0"}}, sample_rate_other},
                      bin_case{"empty", {{"samplerate", ""}}, sample_rate_other},
                      bin_case{"hz_32000", {{"samplerate", "32000"}}, sample_rate_other},
                      bin_case{"hz_176400", {{"samplerate", "176400"}}, sample_rate_other},
                      bin_case{"negative", {{"samplerate", "-44100"}}, sample_rate_other},
                      // Full-width digits are no digits: the number reads as 0.
                      bin_case{"full_width_digits",
                               {{"samplerate", "\uFF14\uFF14\uFF11\uFF10\uFF10"}},
                               sample_rate_other}),
    by_case_name{});

// The ordinary track is lossless, so its depth is tallied.
INSTANTIATE_TEST_SUITE_P(
    bits_per_sample, bins,
    ::testing::Values(
        bin_case{
            "bits_8", {{"__bitspersample", "8"}}, {&store::session_bits_8, &store::cfg_bits_8}},
        bin_case{
            "bits_12", {{"__bitspersample", "12"}}, {&store::session_bits_12, &store::cfg_bits_12}},
        bin_case{
            "bits_16", {{"__bitspersample", "16"}}, {&store::session_bits_16, &store::cfg_bits_16}},
        bin_case{
            "bits_24", {{"__bitspersample", "24"}}, {&store::session_bits_24, &store::cfg_bits_24}},
        bin_case{
            "bits_32", {{"__bitspersample", "32"}}, {&store::session_bits_32, &store::cfg_bits_32}},
        // Tallied as read, before the 0 becomes 16 for the compression figure.
        bin_case{"zero", {{"__bitspersample", "0"}}, bits_other},
        bin_case{"bits_20", {{"__bitspersample", "20"}}, bits_other}),
    by_case_name{});

// A count of 0 is taken as stereo and not as unknown, so it raises the same pair as 2. The value
// -2 keeps its sign and goes to the catch-all, as does 6.
INSTANTIATE_TEST_SUITE_P(
    channels, bins,
    ::testing::Values(bin_case{"mono",
                               {{"__channels", "1"}},
                               {&store::session_channels_mono, &store::cfg_channels_mono}},
                      bin_case{"stereo",
                               {{"__channels", "2"}},
                               {&store::session_channels_stereo, &store::cfg_channels_stereo}},
                      bin_case{"zero_is_stereo",
                               {{"__channels", "0"}},
                               {&store::session_channels_stereo, &store::cfg_channels_stereo}},
                      bin_case{"six", {{"__channels", "6"}}, channels_other},
                      bin_case{"negative", {{"__channels", "-2"}}, channels_other}),
    by_case_name{});

// The encoding text raises its own pair and decides whether the depth is tallied at all.
struct encoding_case {
    const char* name;
    const char* encoding;
    // Passed as field text like the encoding, so a case can pair a valid depth with an encoding
    // that keeps it from being counted.
    const char* bits;
    // Expected counts after a single track, each 0 or 1 and the same in both scopes. The depth
    // columns can be 1 only where the lossless column is 1.
    std::uint32_t lossless, lossy, bits_16, bits_other;
};
void PrintTo(const encoding_case& c, std::ostream* out) { *out << c.name; }

class encoding_gate : public ::testing::TestWithParam<encoding_case> {
  protected:
    new_track_fixture f;
};

TEST_P(encoding_gate, tallies_the_depth_of_lossless_tracks_only) {
    const auto& c = GetParam();
    // Both fields are set in every case, so the outcome does not depend on the encoding or depth
    // of the ordinary track.
    f.start({{"info:encoding", c.encoding}, {"__bitspersample", c.bits}});
    const store& s = f.tallies;
    EXPECT_EQ(s.session_lossless, c.lossless);
    EXPECT_EQ(s.cfg_lossless, c.lossless);
    EXPECT_EQ(s.session_lossy, c.lossy);
    EXPECT_EQ(s.cfg_lossy, c.lossy);
    // For a lossy track with 16 bits this stays 0 although the depth is a listed one: the encoding
    // is what keeps it out.
    EXPECT_EQ(s.session_bits_16, c.bits_16);
    EXPECT_EQ(s.cfg_bits_16, c.bits_16);
    EXPECT_EQ(s.session_bits_other, c.bits_other);
    EXPECT_EQ(s.cfg_bits_other, c.bits_other);
    // The sum over all depth bins must equal the two columns, so a depth that landed in the 8, 12,
    // 24 or 32 bin by mistake shows up here.
    EXPECT_EQ(session_sum(s, bits_table, bits_other), c.bits_16 + c.bits_other);
}

// The encoding is compared as exactly as the codec. "Lossless" with a capital and "lossless " with
// a space raise neither pair, and with them the depth goes uncounted. A lossless track with 0 bits
// still counts its depth, in the catch-all.
INSTANTIATE_TEST_SUITE_P(
    encodings, encoding_gate,
    ::testing::Values(encoding_case{"lossless_16_bits", "lossless", "16", 1, 0, 1, 0},
                      encoding_case{"lossless_0_bits", "lossless", "0", 1, 0, 0, 1},
                      encoding_case{"lossy_16_bits", "lossy", "16", 0, 1, 0, 0},
                      encoding_case{"capital_l", "Lossless", "16", 0, 0, 0, 0},
                      encoding_case{"trailing_space", "lossless ", "16", 0, 0, 0, 0},
                      encoding_case{"empty", "", "16", 0, 0, 0, 0},
                      encoding_case{"unknown_field", "?", "16", 0, 0, 0, 0}),
    by_case_name{});

// Holds only for a store whose totals started at zero; totals carried over from earlier sessions
// would be larger than the session counters. The total side is unwrapped with get() so that plain
// numbers are compared.
template <class Table>
void expect_scopes_agree(const store& s, const Table& table) {
    for (const auto& row : table) EXPECT_EQ(s.*row.pair.session, (s.*row.pair.total).get());
}

// Over a mixed set of tracks every track lands in exactly one codec, one sample-rate and one
// channel bin, the depth bins hold the lossless tracks, and both scopes agree.
TEST(classification, the_bins_of_a_mixed_session_add_up) {
    new_track_fixture f;
    // The first entry is the ordinary track without changes, and each other entry overrides only
    // what it names. The WavPack, ALAC and CDDA tracks therefore stay lossless, and the MP3 and
    // Vorbis tracks keep the ordinary channel count.
    const track_changes tracks[] = {
        {},
        {{"info:codec", "MP3"}, {"info:encoding", "lossy"}, {"bitrate", "320"}},
        {{"info:codec", "Vorbis"}, {"info:encoding", "lossy"}, {"samplerate", "48000"}},
        {{"info:codec", "WavPack"}, {"__bitspersample", "24"}, {"samplerate", "96000"}},
        {{"info:codec", "DTS"}, {"info:encoding", "hybrid"}, {"__channels", "6"}},
        {{"info:codec", ""}, {"info:encoding", ""}, {"samplerate", ""}, {"__channels", ""}},
        {{"info:codec", "ALAC"}, {"__bitspersample", "0"}, {"__channels", "1"}},
        {{"info:codec", "CDDA"}, {"samplerate", "176400"}, {"__bitspersample", "20"}},
    };
    for (const auto& changes : tracks) f.start(changes);

    const store& s = f.tallies;
    // The sums below are compared with 8, so the test stops here if the tracks were not all
    // counted.
    ASSERT_EQ(s.session_new_track, 8u);
    EXPECT_EQ(session_sum(s, codec_table, codec_other), 8u);
    EXPECT_EQ(session_sum(s, sample_rate_table, sample_rate_other), 8u);
    // Six stereo, one mono from the ALAC track and one other from the six-channel DTS track. The
    // empty channel text reads as 0 and counts as stereo.
    EXPECT_EQ(s.session_channels_mono + s.session_channels_stereo + s.session_channels_other, 8u);
    // Four lossless tracks give four depths: 16 from the ordinary track, 24 from WavPack, and 0
    // and 20 in the catch-all. The lossy tracks and the two with neither encoding add nothing.
    EXPECT_EQ(session_sum(s, bits_table, bits_other), s.session_lossless);
    // Less than or equal, because a track may raise neither pair: "hybrid" and the empty encoding
    // leave 4 + 2 = 6 of 8.
    EXPECT_LE(s.session_lossless + s.session_lossy, s.session_new_track);
    EXPECT_EQ(s.session_lossless, 4u);
    EXPECT_EQ(s.session_lossy, 2u);
    // DTS and the empty codec text. Both are counted, so the codec sum still reaches 8.
    EXPECT_EQ(s.session_codec_other, 2u);
    // The empty text, read as 0, and 176400.
    EXPECT_EQ(s.session_rate_other, 2u);
    EXPECT_EQ(s.session_bits_other, 2u);
    EXPECT_EQ(s.session_channels_stereo, 6u);

    expect_scopes_agree(s, codec_table);
    expect_scopes_agree(s, encoding_table);
    expect_scopes_agree(s, sample_rate_table);
    expect_scopes_agree(s, bits_table);
    expect_scopes_agree(s, channel_table);
    // The catch-all pairs are compared on their own, as in session_sum, where they are added
    // separately from the table rows.
    for (const auto other : {codec_other, sample_rate_other, bits_other, channels_other})
        EXPECT_EQ(s.*other.session, (s.*other.total).get());
}

}  // namespace
}  // namespace tallyscope::testing
