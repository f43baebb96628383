// The session and total averages reports.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "report_fixture.h"

namespace tallyscope::testing {
namespace {

// What follows the title in either scope while its fields are zero. The share is 0 although the
// tracklength is 0 too, because the report prints the stored percentage and doesn't divide the two
// times itself.
const lines zero_body{
    "tracks started: 0",
    "-----------------",
    "track playback time: 0m 0s (0.0000000 % of tracklength)",
    "tracklength: 0m 0s",
    "rating: 0.0000000",
    "playcount: 0.0000000",
    "bitrate: 0.0000000 kbps",
    "filesize: 0 MB",
    "date: 0",
    "compression: 0 %",
    "-----------------",
};

class averages_report : public report_test {
  protected:
    // The values go in the order year, month, day, hour, minute, second, matching the members
    // named below; a list of more than six doesn't compile.
    void stamp_averages(const std::uint32_t (&fields)[6]) {
        set_stamp(&store::cfg_averages_reset_year, &store::cfg_averages_reset_month,
                  &store::cfg_averages_reset_day, &store::cfg_averages_reset_hour,
                  &store::cfg_averages_reset_minute, &store::cfg_averages_reset_second, fields);
    }
};

// Report 4 is the session scope and report 5 the total scope. With no stamp set, the total report
// has no reset line either.
TEST_F(averages_report, zero_forms) {
    EXPECT_REPORT(run(4), joined({"======== session averages ========"}, zero_body));
    EXPECT_REPORT(run(5), joined({"======== total averages ========"}, zero_body));
}

TEST_F(averages_report, the_total_report_ends_with_its_reset_line_after_the_closing_line) {
    // Midnight on purpose: hour, minute and second of 0 are still printed, and the month stays "6"
    // without a leading zero.
    stamp_averages({2024, 6, 30, 0, 0, 0});
    tallies.cfg_codecs_reset_year = 2000;  // another group's stamp prints nothing here
    EXPECT_REPORT(run(5), joined(joined({"======== total averages ========"}, zero_body),
                                 {"(last reset: 2024-6-30  0h 0m 0s)"}));
    // The stamp is still set here, yet the session report ends with its closing line.
    EXPECT_REPORT(run(4), joined({"======== session averages ========"}, zero_body));
}

// Times are cut to whole seconds: 205.7 is 3 * 60 + 25.7 and prints as 3m 25s, 235.2 prints as 3m
// 55s. The share is set from 205 and 235, which gives 87.2340426; a share worked out from the two
// averages would be about 87.457, so the expected line also shows that the stored one is used.
TEST_F(averages_report, session_after_twelve_tracks) {
    tallies.session_new_track = 12;
    tallies.session_avg_playback_seconds = 205.7;
    tallies.session_avg_length_seconds = 235.2;
    tallies.session_played_percent = 205.0 * 100 / 235.0;
    tallies.session_avg_rating = 3.25;
    tallies.session_avg_play_count = 85.0 / 12;
    tallies.session_avg_bitrate = 256;
    tallies.session_avg_filesize_mib = 7;
    tallies.session_avg_date = 1998;
    tallies.session_avg_compression = 18;
    // Values unlike those of the session, so that a mix-up of scopes would show as 99 tracks or a
    // rating of 1.
    tallies.cfg_tracks_started = 99;  // the total scope is not read
    tallies.total_avg_rating = 1;
    EXPECT_REPORT(run(4), (lines{
                              "======== session averages ========",
                              "tracks started: 12",
                              "-----------------",
                              "track playback time: 3m 25s (87.2340426 % of tracklength)",
                              "tracklength: 3m 55s",
                              "rating: 3.2500000",
                              "playcount: 7.0833333",
                              "bitrate: 256.0000000 kbps",
                              "filesize: 7 MB",
                              "date: 1998",
                              "compression: 18 %",
                              "-----------------",
                          }));
}

// Each number is picked so that another way of formatting would show. 3725.9 seconds are 62 * 60 +
// 5.9 and print as 62m 5s, not as 1h 2m 5s; 59.99 stays 59s where rounding would give 60; the date
// 1998.75 prints as 1998, not 1999.
TEST_F(averages_report, total_splits_minutes_without_hours_and_truncates_the_year) {
    tallies.cfg_tracks_started = 40;
    tallies.total_avg_playback_seconds = 59.99;
    tallies.total_avg_length_seconds = 3725.9;
    tallies.total_played_percent = 59.99 * 100 / 3725.9;
    tallies.total_avg_rating = 4.125;
    tallies.total_avg_play_count = 0.1;
    tallies.total_avg_bitrate = 1411.2;
    tallies.total_avg_filesize_mib = 512;
    tallies.total_avg_date = 1998.75;
    tallies.total_avg_compression = 100;
    tallies.session_new_track = 3;  // the session scope is not read
    tallies.session_avg_date = 2020;
    EXPECT_REPORT(run(5), (lines{
                              "======== total averages ========",
                              "tracks started: 40",
                              "-----------------",
                              "track playback time: 0m 59s (1.6100808 % of tracklength)",
                              "tracklength: 62m 5s",
                              "rating: 4.1250000",
                              "playcount: 0.1000000",
                              "bitrate: 1411.2000000 kbps",
                              "filesize: 512 MB",
                              "date: 1998",
                              "compression: 100 %",
                              "-----------------",
                          }));
}

// In floating point 30 * 100 / 0 is infinite and 0 * 100 / 0 is not a number. The test stores
// these results directly, as the report only formats them. Index 3 is the playback line, after the
// title, the track count and the dashes.
TEST_F(averages_report, a_zero_average_length_gives_an_infinite_or_undefined_share) {
    tallies.cfg_tracks_started = 1;
    tallies.total_avg_playback_seconds = 30;
    tallies.total_played_percent = std::numeric_limits<double>::infinity();
    EXPECT_EQ(run(5).at(3), "track playback time: 0m 30s (inf % of tracklength)");
    // The other fields keep their values from above, so only the playback time and the share
    // change.
    tallies.total_avg_playback_seconds = 0;
    tallies.total_played_percent = std::nan("");
    EXPECT_EQ(run(5).at(3), "track playback time: 0m 0s (nan % of tracklength)");
}

}  // namespace
}  // namespace tallyscope::testing
