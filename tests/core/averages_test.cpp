// The nine total averages derived from the persisted sums.

#include "averages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "case_name.h"

namespace tallyscope::testing {
namespace {

// The rows fill this by position, so a reordered field would silently shift the numbers in
// `cases`.
struct sums {
    std::uint32_t tracks, playback, rating, play_count, bitrate, filesize, length, date,
        compression;
};

// File size and compression are integers because their averages drop the fraction; the others are
// doubles. This is also filled by position.
struct averages {
    double playback, rating, play_count, bitrate;
    std::uint32_t filesize;
    double length, date;
    std::uint32_t compression;
    double percent;
};

struct averages_case {
    const char* name;
    sums in;
    averages out;
};

void PrintTo(const averages_case& row, std::ostream* os) { *os << row.name; }

constexpr double inf = std::numeric_limits<double>::infinity();

// In the first row 300 / 3 is 100 seconds played, 600 / 3 is 200 seconds long, and 100 * 100 / 200
// gives 50 percent. In the second row 10 / 4 becomes 2 and 7 / 4 becomes 1. The last row divides 5
// * 100 by a length of 0, which is infinity in floating point.
const averages_case cases[] = {
    {"playback_and_length_give_the_played_percent",
     {3, 300, 0, 0, 0, 0, 600, 0, 0},
     {100.0, 0, 0, 0, 0, 200.0, 0, 0, 50.0}},
    {"file_size_and_compression_are_integer_quotients",
     {4, 100, 0, 0, 0, 10, 100, 0, 7},
     {25.0, 0, 0, 0, 2, 25.0, 0, 1, 100.0}},
    {"the_other_quotients_keep_their_fraction",
     {2, 3, 7, 5, 2561, 0, 201, 3991, 0},
     {1.5, 3.5, 2.5, 1280.5, 0, 100.5, 1995.5, 0, 1.5 * 100 / 100.5}},
    {"counters_above_two_to_the_31_stay_positive",
     {1, 4294967295u, 4294967295u, 2147483648u, 0, 4294967295u, 4294967295u, 0, 4294967295u},
     {4294967295.0, 4294967295.0, 2147483648.0, 0, 4294967295u, 4294967295.0, 0, 4294967295u,
      100.0}},
    {"a_zero_length_with_playback_gives_an_infinite_percent",
     {2, 10, 0, 0, 0, 0, 0, 0, 0},
     {5.0, 0, 0, 0, 0, 0, 0, 0, inf}},
};

class total_averages : public ::testing::TestWithParam<averages_case> {};

TEST_P(total_averages, are_the_sums_divided_by_the_tracks_started) {
    const auto& [name, in, out] = GetParam();
    store t;
    t.cfg_tracks_started = in.tracks;
    // The played average comes from the track seconds, not from `cfg_playback_seconds`, which this
    // test leaves alone.
    t.cfg_track_playback_seconds = in.playback;
    t.cfg_sum_rating = in.rating;
    t.cfg_sum_play_count = in.play_count;
    t.cfg_sum_bitrate = in.bitrate;
    t.cfg_sum_filesize_mib = in.filesize;
    t.cfg_sum_length_seconds = in.length;
    t.cfg_sum_date = in.date;
    t.cfg_sum_compression = in.compression;
    recompute_total_averages(t);
    EXPECT_EQ(t.total_avg_playback_seconds, out.playback);
    EXPECT_EQ(t.total_avg_rating, out.rating);
    EXPECT_EQ(t.total_avg_play_count, out.play_count);
    EXPECT_EQ(t.total_avg_bitrate, out.bitrate);
    EXPECT_EQ(t.total_avg_filesize_mib, out.filesize);
    EXPECT_EQ(t.total_avg_length_seconds, out.length);
    EXPECT_EQ(t.total_avg_date, out.date);
    EXPECT_EQ(t.total_avg_compression, out.compression);
    // Equality also holds for the infinite row, since infinity equals itself. Not-a-number does
    // not, so that result has a test of its own.
    EXPECT_EQ(t.total_played_percent, out.percent);
}

INSTANTIATE_TEST_SUITE_P(cases, total_averages, ::testing::ValuesIn(cases), case_name{});

// Both averages are 0 / 5 = 0, so the percent becomes 0 * 100 / 0. It needs `isnan` because such a
// value compares unequal even to itself.
TEST(total_averages_edge, no_playback_and_no_length_give_not_a_number) {
    store t;
    t.cfg_tracks_started = 5;
    recompute_total_averages(t);
    EXPECT_TRUE(std::isnan(t.total_played_percent));
}

// `cfg_tracks_started` stays at zero here, so there is no divisor. The earlier averages must
// survive even though the sums of 10 are waiting to be divided.
TEST(total_averages_edge, nothing_changes_while_no_track_was_started) {
    store t;
    t.cfg_sum_rating = 10;
    t.cfg_sum_filesize_mib = 10;
    t.total_avg_rating = 2.5;
    t.total_avg_filesize_mib = 9;
    t.total_played_percent = 33.0;
    recompute_total_averages(t);
    EXPECT_EQ(t.total_avg_rating, 2.5);
    EXPECT_EQ(t.total_avg_filesize_mib, 9u);
    EXPECT_EQ(t.total_played_percent, 33.0);
}

}  // namespace
}  // namespace tallyscope::testing
