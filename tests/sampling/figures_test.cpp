// What one started track adds to the running sums: each field to its own sum, the number rules,
// the year rule, whole MiB and the compression figure.

#include <gtest/gtest.h>

#include <cstdint>

#include "new_track_fixture.h"

namespace tallyscope::testing {
namespace {

// Starts a track with chosen field texts and checks what it adds to the session sums and the
// stored total sums. Most suites vary one field at a time while the rest keep the ordinary track's
// values, so a changed sum can be traced to that field. The sums are unsigned 32-bit counters:
// negative input lowers them modulo 2^32, and the expected values are written in that form. A
// missing year is the one case here that depends on earlier tracks, through the session's average
// year.
struct figures_test : ::testing::Test {
    new_track_fixture f;
};

TEST_F(figures_test, each_field_goes_to_its_own_sum_in_both_scopes) {
    // The fields have different values, so two sums swapped by mistake cannot pass. The file size
    // is 5 * 1048576 bytes.
    f.start({{"rating", "1"},
             {"play_count", "2"},
             {"date", "1999"},
             {"bitrate", "320"},
             {"filesize", "5242880"},
             {"length_seconds", "240"},
             {"samplerate", "48000"},
             {"__bitspersample", "24"},
             {"__channels", "1"}});
    const store& s = f.tallies;
    EXPECT_EQ(s.session_sum_rating, 1u);
    EXPECT_EQ(s.session_sum_play_count, 2u);
    EXPECT_EQ(s.session_sum_date, 1999u);
    EXPECT_EQ(s.session_sum_bitrate, 320u);
    EXPECT_EQ(s.session_sum_filesize_mib, 5u);
    EXPECT_EQ(s.session_sum_length_seconds, 240u);
    EXPECT_EQ(s.session_sum_compression, 15u);  // 320 kbps at 48000 Hz, 24 bits, mono
    EXPECT_EQ(s.cfg_sum_rating, 1u);
    EXPECT_EQ(s.cfg_sum_play_count, 2u);
    EXPECT_EQ(s.cfg_sum_date, 1999u);
    EXPECT_EQ(s.cfg_sum_bitrate, 320u);
    EXPECT_EQ(s.cfg_sum_filesize_mib, 5u);
    EXPECT_EQ(s.cfg_sum_length_seconds, 240u);
    EXPECT_EQ(s.cfg_sum_compression, 15u);
}

// The rating field shows the number rules; every track still counts in both divisors.
struct number_case {
    const char* name;
    const char* text;
    // The amount added, as an unsigned value: -3 appears as 2^32 - 3 = 4294967293.
    std::uint32_t added;
};
void PrintTo(const number_case& c, std::ostream* out) { *out << c.name; }

class number_rule : public ::testing::TestWithParam<number_case> {
  protected:
    new_track_fixture f;
};

TEST_P(number_rule, adds_the_number_the_text_begins_with) {
    // A total already in place shows that the number is added to it and does not replace it. For
    // -3 the expectation 100 + 4294967293 wraps to 97.
    f.tallies.cfg_sum_rating = 100;
    f.start({{"rating", GetParam().text}});
    EXPECT_EQ(f.tallies.session_sum_rating, GetParam().added);
    EXPECT_EQ(f.tallies.cfg_sum_rating, 100u + GetParam().added);
    // Even a text without a number counts as a track, so an unrated track pulls the average rating
    // down.
    EXPECT_EQ(f.tallies.session_new_track, 1u);
    EXPECT_EQ(f.tallies.cfg_tracks_started, 1u);
}

// Reading stops at the first character that cannot continue a whole number, so "4.5" gives 4, and
// a text without leading digits gives 0. Values outside the signed 32-bit range stop at its ends:
// 3000000000 becomes 2147483647, and -3000000000 becomes -2147483648, which is 2147483648
// unsigned.
INSTANTIATE_TEST_SUITE_P(
    texts, number_rule,
    ::testing::Values(number_case{"plain", "4", 4}, number_case{"empty", "", 0},
                      number_case{"unknown_field", "?", 0},
                      // A negative number lowers the sums, modulo 2^32.
                      number_case{"negative", "-3", 4294967293u},
                      number_case{"out_of_range", "3000000000", 2147483647u},
                      number_case{"out_of_range_negative", "-3000000000", 2147483648u},
                      number_case{"leading_spaces", "   4", 4}, number_case{"plus_sign", "+5", 5},
                      number_case{"fraction", "4.5", 4}),
    by_case_name{});

struct year_case {
    const char* name;
    const char* date;
    // The year that reaches the sums, which is not the one in the text when that is out of range.
    std::uint32_t year;
};
void PrintTo(const year_case& c, std::ostream* out) { *out << c.name; }

class year_rule : public ::testing::TestWithParam<year_case> {
  protected:
    new_track_fixture f;
};

// The first track of a session has no average year to fall back on, so it gets 2000.
TEST_P(year_rule, keeps_a_plausible_year_and_replaces_the_rest) {
    f.start({{"date", GetParam().date}});
    EXPECT_EQ(f.tallies.session_sum_date, GetParam().year);
    EXPECT_EQ(f.tallies.cfg_sum_date, GetParam().year);
}

// The range is 1900 to 2100, both ends included. A full date works because only its leading number
// is read: "1997-05-12" gives 1997.
INSTANTIATE_TEST_SUITE_P(dates, year_rule,
                         ::testing::Values(year_case{"last_plausible", "2100", 2100},
                                           year_case{"first_plausible", "1900", 1900},
                                           year_case{"full_date", "1997-05-12", 1997},
                                           year_case{"after_the_range", "2101", 2000},
                                           year_case{"before_the_range", "1899", 2000},
                                           year_case{"negative", "-2000", 2000},
                                           year_case{"no_digits", "unknown", 2000},
                                           year_case{"empty", "", 2000},
                                           year_case{"unknown_field", "?", 2000}),
                         by_case_name{});

TEST_F(figures_test, a_track_without_a_year_takes_the_session_average_year) {
    f.start({{"date", "1990"}});
    f.start({{"date", "2000"}});
    EXPECT_EQ(f.tallies.session_avg_date, 1995u);
    // The average is still 1995 from the two earlier tracks when the empty date is resolved, so
    // the sum grows to 5985. Adding 0 instead would drag the average down to 1330.
    f.start({{"date", ""}});
    EXPECT_EQ(f.tallies.session_sum_date, 1990u + 2000u + 1995u);
    EXPECT_EQ(f.tallies.cfg_sum_date, 1990u + 2000u + 1995u);
}

struct size_case {
    const char* name;
    const char* bytes;
    // Whole MiB as an unsigned value, so a size of -1 MiB is expected as 4294967295.
    std::uint32_t mib;
};
void PrintTo(const size_case& c, std::ostream* out) { *out << c.name; }

class file_size : public ::testing::TestWithParam<size_case> {
  protected:
    new_track_fixture f;
};

TEST_P(file_size, adds_whole_mib_truncated_toward_zero) {
    f.start({{"filesize", GetParam().bytes}});
    EXPECT_EQ(f.tallies.session_sum_filesize_mib, GetParam().mib);
    EXPECT_EQ(f.tallies.cfg_sum_filesize_mib, GetParam().mib);
}

// Sizes are limited to 2147483647 bytes before the division, and 2147483647 / 1048576 gives 2047,
// so 2 GiB and 10 GiB add the same. Division cuts toward zero: -1048575 bytes add 0 and not -1.
INSTANTIATE_TEST_SUITE_P(
    sizes, file_size,
    ::testing::Values(size_case{"just_under_1_mib", "1048575", 0},
                      size_case{"exactly_1_mib", "1048576", 1}, size_case{"3_mib", "3145728", 3},
                      // Beyond the 32-bit range a file counts as 2147483647 bytes.
                      size_case{"2_gib", "2147483648", 2047},
                      size_case{"10_gib", "10737418240", 2047},
                      size_case{"negative_under_1_mib", "-1048575", 0},
                      size_case{"negative_1_mib", "-1048576", 4294967295u},
                      size_case{"empty", "", 0}),
    by_case_name{});

struct compression_case {
    const char* name;
    // Overrides on the ordinary track; an empty or zero rate, depth or channel count is replaced
    // by a default before the figure is computed.
    track_changes changes;
    std::uint32_t figure;
};
void PrintTo(const compression_case& c, std::ostream* out) { *out << c.name; }

class compression : public ::testing::TestWithParam<compression_case> {
  protected:
    new_track_fixture f;
};

// The expected values fit bitrate * 100000 / rate * bits * channels / 1000, with each division cut
// to a whole number. For 320 kbps: 32000000 / 44100 = 725, times 32 is 23200, which gives 23. For
// 50000 kbps the first product, 5000000000, wraps to 705032704; divided by 44100 that is 15987,
// times 32 is 511584, which gives 511. Changing the order of the steps changes both the rounding
// and the point where it wraps.
TEST_P(compression, adds_the_figure_in_unsigned_32_bit_arithmetic) {
    f.start(GetParam().changes);
    EXPECT_EQ(f.tallies.session_sum_compression, GetParam().figure);
    EXPECT_EQ(f.tallies.cfg_sum_compression, GetParam().figure);
}

// The ordinary track is 44100 Hz, 16 bits, stereo.
INSTANTIATE_TEST_SUITE_P(
    tracks, compression,
    ::testing::Values(compression_case{"cd_1411_kbps", {{"bitrate", "1411"}}, 102},
                      compression_case{"mp3_320_kbps", {{"bitrate", "320"}}, 23},
                      compression_case{"mp3_128_kbps", {{"bitrate", "128"}}, 9},
                      compression_case{
                          "hires_3000_kbps",
                          {{"bitrate", "3000"}, {"samplerate", "96000"}, {"__bitspersample", "24"}},
                          150},
                      compression_case{"no_bitrate", {{"bitrate", "0"}}, 0},
                      // Multiplied by the bits and channels, not divided.
                      compression_case{"24_bits", {{"__bitspersample", "24"}}, 153},
                      compression_case{"8_bits", {{"__bitspersample", "8"}}, 51},
                      compression_case{"48000_hz", {{"samplerate", "48000"}}, 94},
                      // Read as 0, computed with the defaults; the tallies saw the 0.
                      compression_case{"sample_rate_empty", {{"samplerate", ""}}, 102},
                      compression_case{"sample_rate_0", {{"samplerate", "0"}}, 102},
                      compression_case{"bits_empty", {{"__bitspersample", ""}}, 102},
                      compression_case{"channels_0", {{"__channels", "0"}}, 102},
                      compression_case{"channels_6", {{"__channels", "6"}}, 307},
                      compression_case{"mono", {{"__channels", "1"}}, 51},
                      // Products kept modulo 2^32.
                      compression_case{"product_wraps", {{"bitrate", "50000"}}, 511},
                      compression_case{"negative_bitrate", {{"bitrate", "-1"}}, 3116},
                      compression_case{"negative_channels", {{"__channels", "-2"}}, 4294864}),
    by_case_name{});

}  // namespace
}  // namespace tallyscope::testing
