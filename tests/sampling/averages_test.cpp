// The averages recomputed after every started track: the session's over the session's tracks,
// the totals over the tracks started since the last averages reset.

#include <gtest/gtest.h>

#include <cmath>

#include "new_track_fixture.h"

namespace tallyscope::testing {
namespace {

// Starts tracks with chosen fields, ticks playback seconds between them and checks the averages
// the store holds afterwards. Each start adds the track to the sums, raises the track counts and
// then recomputes both scopes, so a value changed between two starts shows only after the second.
// The session scope divides by session_new_track and the total scope by cfg_tracks_started. Each
// test gets a new fixture, and some write sums or counts directly to reach states that would
// otherwise take many tracks.
struct averages_test : ::testing::Test {
    new_track_fixture f;
};

TEST_F(averages_test, session_and_total_averages_after_two_tracks) {
    f.start({{"filesize", "3145728"},
             {"length_seconds", "100"},
             {"rating", "4"},
             {"date", "1990"},
             {"bitrate", "320"}});
    // Each call counts one second whatever its argument, so 50 calls give 50 s, or 25 s per track
    // once the second track starts.
    for (int i = 0; i < 50; ++i) f.play.on_playback_time(i);
    f.start({{"filesize", "4194304"},
             {"length_seconds", "101"},
             {"rating", "5"},
             {"date", "1995"},
             {"bitrate", "128"}});

    const store& s = f.tallies;
    // (3 + 4) / 2 is 3.5, cut to 3.
    EXPECT_EQ(s.session_avg_filesize_mib, 3u);  // an integer quotient
    EXPECT_EQ(s.session_avg_length_seconds, 100.5);
    EXPECT_EQ(s.session_avg_rating, 4.5);
    EXPECT_EQ(s.session_avg_play_count, 1.0);
    EXPECT_EQ(s.session_avg_bitrate, 224.0);
    // (1990 + 1995) / 2 is 1992.5; the session scope keeps the whole year, while the total scope
    // below keeps the half.
    EXPECT_EQ(s.session_avg_date, 1992u);
    EXPECT_EQ(s.session_avg_compression, 16u);  // (23 + 9) / 2
    EXPECT_EQ(s.session_avg_playback_seconds, 25.0);
    // 25 s of an average 100.5 s, times 100.
    EXPECT_DOUBLE_EQ(s.session_played_percent, 2500.0 / 100.5);

    EXPECT_EQ(s.total_avg_filesize_mib, 3u);
    EXPECT_EQ(s.total_avg_length_seconds, 100.5);
    EXPECT_EQ(s.total_avg_rating, 4.5);
    EXPECT_EQ(s.total_avg_date, 1992.5);  // a double quotient in the total scope
    EXPECT_EQ(s.total_avg_compression, 16u);
    EXPECT_EQ(s.total_avg_playback_seconds, 25.0);
}

TEST_F(averages_test, totals_divide_by_the_tracks_started_since_the_reset) {
    // The new track makes the divisor 3: rating (6 + 3) / 3 = 3, length (500 + 100) / 3 = 200,
    // playback 300 / 3 = 100, so 50 percent played. The session scope sees only its own track,
    // with no playback yet.
    f.tallies.cfg_tracks_started = 2;
    f.tallies.cfg_sum_rating = 6;
    f.tallies.cfg_sum_length_seconds = 500;
    f.tallies.cfg_track_playback_seconds = 300;
    f.start({{"rating", "3"}, {"length_seconds", "100"}});

    EXPECT_EQ(f.tallies.session_avg_rating, 3.0);
    EXPECT_EQ(f.tallies.total_avg_rating, 3.0);
    EXPECT_EQ(f.tallies.total_avg_length_seconds, 200.0);
    EXPECT_EQ(f.tallies.total_avg_playback_seconds, 100.0);
    EXPECT_EQ(f.tallies.total_played_percent, 50.0);
    EXPECT_EQ(f.tallies.session_played_percent, 0.0);
}

TEST_F(averages_test, playback_seconds_reach_the_averages_at_the_next_track) {
    f.start({{"length_seconds", "200"}});
    for (int i = 0; i < 100; ++i) f.play.on_playback_time(i);
    // The 100 s are counted already, but the average was last computed at the start of this track.
    // The next start gives 100 / 2 = 50 s, a quarter of 200.
    EXPECT_EQ(f.tallies.session_avg_playback_seconds, 0.0);
    f.start({{"length_seconds", "200"}});
    EXPECT_EQ(f.tallies.session_avg_playback_seconds, 50.0);
    EXPECT_EQ(f.tallies.session_played_percent, 25.0);
}

TEST_F(averages_test, a_zero_average_length_leaves_the_percentage_unguarded) {
    f.start({{"length_seconds", ""}});
    // 0 / 0 is nan. After one tick the second start has 0.5 s over a length of 0, which is
    // infinity.
    EXPECT_TRUE(std::isnan(f.tallies.session_played_percent));
    EXPECT_TRUE(std::isnan(f.tallies.total_played_percent));
    f.play.on_playback_time(0);
    f.start({{"length_seconds", "0"}});
    EXPECT_TRUE(std::isinf(f.tallies.session_played_percent));
    EXPECT_TRUE(std::isinf(f.tallies.total_played_percent));
}

// Divisors above 2^31 stay positive in the double quotients.
TEST_F(averages_test, large_sums_enter_the_quotients_as_unsigned_values) {
    // Read as a signed 32-bit value this sum would be -296, and the average would turn negative.
    f.tallies.session_sum_bitrate = 4294967000u;
    f.start({{"bitrate", "0"}});
    EXPECT_EQ(f.tallies.session_avg_bitrate, 4294967000.0);
}

// A session count wrapped past 4294967295 would divide by zero; the session averages then keep
// their values until the next track.
TEST_F(averages_test, a_wrapped_session_count_leaves_the_session_averages_as_they_were) {
    f.start({{"rating", "4"}});
    // The next start raises this to 0. The rating sum still grows to 4 + 5 = 9, so the track after
    // that gives (9 + 3) / 1 = 12.
    f.tallies.session_new_track = 4294967295u;
    f.start({{"rating", "5"}});
    EXPECT_EQ(f.tallies.session_new_track, 0u);
    EXPECT_EQ(f.tallies.session_avg_rating, 4.0);
    EXPECT_EQ(f.tallies.session_sum_rating, 9u);
    f.start({{"rating", "3"}});
    EXPECT_EQ(f.tallies.session_avg_rating, 12.0);
}

}  // namespace
}  // namespace tallyscope::testing
