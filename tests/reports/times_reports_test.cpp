// The session and total times reports, with the system section of the total one.

#include <gtest/gtest.h>

#include "platform_control.h"
#include "report_fixture.h"

namespace tallyscope::testing {
namespace {

// Prepares the tallies and host values, runs a times report and compares the lines it writes:
// run(0) gives the session report and run(1) the total one. The fixture pins the OS version before
// each test, so the OS line can be compared with a fixed text. Running a report also stores the
// idle time it computed back into the tallies, which some tests read afterwards. Tests that index
// single lines depend on the layout: a version history adds two lines to the system section and
// moves the later ones down.
constexpr const char* os_line = "OS: 2.6.1.7601 (SP1.0)";

class times_report : public report_test {
  protected:
    // gtest builds a new fixture object for each test, so a version changed inside one test is
    // back to this one before the next test of the suite starts.
    times_report() { set_os(2, 6, 1, 7601, 1, 0); }

    // The arguments come in the order the report prints them: 2, 6, 1, 7601, 1, 0 becomes "OS:
    // 2.6.1.7601 (SP1.0)". Fields not assigned here stay zero through the empty braces.
    static void set_os(DWORD platform, DWORD major, DWORD minor, DWORD build, WORD sp_major,
                       WORD sp_minor) {
        OSVERSIONINFOEXW info{};
        info.dwOSVersionInfoSize = sizeof info;
        info.dwPlatformId = platform;
        info.dwMajorVersion = major;
        info.dwMinorVersion = minor;
        info.dwBuildNumber = build;
        info.wServicePackMajor = sp_major;
        info.wServicePackMinor = sp_minor;
        platform_control::set_os_version(info);
    }

    lines run_total() { return run(1); }

    // The reference to an array of six rejects a longer list at compile time. The order is year,
    // month, day, hour, minute, second, the same as the member pointers passed on.
    void stamp_times(const std::uint32_t (&fields)[6]) {
        set_stamp(&store::cfg_times_reset_year, &store::cfg_times_reset_month,
                  &store::cfg_times_reset_day, &store::cfg_times_reset_hour,
                  &store::cfg_times_reset_minute, &store::cfg_times_reset_second, fields);
    }
};

TEST_F(times_report, session_zero_form) {
    // No tick yet: the share has a zero divisor.
    EXPECT_REPORT(run(0), (lines{
                              "======== session times ========",
                              "session time: 0d 0h 0m 0s",
                              "session playback time: 0d 0h 0m 0s (nan% of total time)",
                              "session idle time: 0d 0h 0m 0s",
                              "-----------------",
                          }));
}

TEST_F(times_report, session_truncates_its_seconds_and_stores_the_idle_time) {
    // 93784 = 86400 + 2 * 3600 + 3 * 60 + 4, and the .9 is dropped, not rounded up to 5s.
    tallies.session_total_seconds = 93784.9;
    tallies.session_playback_seconds = tallies.session_total_seconds / 2;
    EXPECT_REPORT(run(0), (lines{
                              "======== session times ========",
                              "session time: 1d 2h 3m 4s",
                              "session playback time: 0d 13h 1m 32s (50.0000000% of total time)",
                              "session idle time: 0d 13h 1m 32s",
                              "-----------------",
                          }));
    // The stored value keeps its fraction; only the printed text is cut to 46892 seconds, 13h 1m
    // 32s.
    EXPECT_DOUBLE_EQ(tallies.session_idle_seconds, 46892.45);
}

TEST_F(times_report, session_playback_before_the_first_tick_shows_infinity) {
    // 1 / 0 in floating point is infinity, unlike the 0 / 0 of the zero form, which is nan.
    tallies.session_playback_seconds = 1;
    const lines written = run(0);
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(written[2], "session playback time: 0d 0h 0m 1s (inf% of total time)");
}

TEST_F(times_report, idle_time_never_goes_below_zero) {
    tallies.session_total_seconds = 10;
    tallies.session_playback_seconds = 15;
    // The stale 7 here and in the total scope shows that the report overwrites the idle time with
    // 0 when playback exceeds the total, instead of leaving the old value.
    tallies.session_idle_seconds = 7;
    tallies.cfg_total_seconds = 10;
    tallies.cfg_playback_seconds = 15;
    tallies.cfg_idle_seconds = 7;

    const lines session = run(0);
    ASSERT_EQ(session.size(), 5u);
    EXPECT_EQ(session[2], "session playback time: 0d 0h 0m 15s (150.0000000% of total time)");
    EXPECT_EQ(session[3], "session idle time: 0d 0h 0m 0s");
    EXPECT_EQ(tallies.session_idle_seconds, 0.0);

    const lines total = run_total();
    ASSERT_GE(total.size(), 4u);
    EXPECT_EQ(total[3], "total idle time: 0d 0h 0m 0s");
    EXPECT_EQ(tallies.cfg_idle_seconds, 0u);
}

// The twelve lines of a store with default tallies, where the session count is already 1. Without
// a version history the portable mode line directly follows the system heading, which puts the OS
// line at index 10.
const lines total_zero_form{
    "======== total times ========",
    "total time: 0d 0h 0m 0s",
    "total playback time: 0d 0h 0m 0s (nan% of total time)",
    "total idle time: 0d 0h 0m 0s",
    "on_init: 1",
    "average session time: 0d 0h 0m 0s",
    "average session playback time: 0d 0h 0m 0s",
    "======== system ========",
    "portable mode = false",
    "profile path: /home/listener/.profile-tallyscope",
    os_line,
    "-----------------",
};

TEST_F(times_report, total_zero_form_of_a_store_never_stamped) {
    EXPECT_REPORT(run_total(), total_zero_form);
}

TEST_F(times_report, total_right_after_a_reset_ends_with_the_new_stamp) {
    // Only the stamp differs from the zero form, so just one line is appended, after the closing
    // rule. Its numbers are not padded: 2024-1-2, not 2024-01-02.
    stamp_times({2024, 1, 2, 3, 4, 5});
    EXPECT_REPORT(run_total(), joined(total_zero_form, {"(last reset: 2024-1-2  3h 4m 5s)"}));
}

TEST_F(times_report, total_with_history_and_stamp) {
    // Idle is 100000 - 36000 = 64000 s. The averages divide by the 3 sessions: 100000 / 3 = 33333
    // whole seconds, 9h 15m 33s, and 36000 / 3 = 12000, 3h 20m.
    tallies.cfg_total_seconds = 100000;
    tallies.cfg_playback_seconds = 36000;
    tallies.cfg_sessions = 3;
    tallies.cfg_version_history = "1.1.11, 2.0";
    tallies.cfg_installed_versions = 2;
    stamp_times({2011, 3, 7, 14, 5, 9});
    EXPECT_REPORT(run_total(), (lines{
                                   "======== total times ========",
                                   "total time: 1d 3h 46m 40s",
                                   "total playback time: 0d 10h 0m 0s (36.0000000% of total time)",
                                   "total idle time: 0d 17h 46m 40s",
                                   "on_init: 3",
                                   "average session time: 0d 9h 15m 33s",
                                   "average session playback time: 0d 3h 20m 0s",
                                   "======== system ========",
                                   "version history: foobar2000 1.1.11, 2.0",
                                   "installed versions: 2",
                                   "portable mode = false",
                                   "profile path: /home/listener/.profile-tallyscope",
                                   os_line,
                                   "-----------------",
                                   "(last reset: 2011-3-7  14h 5m 9s)",
                               }));
    EXPECT_EQ(tallies.cfg_idle_seconds, 64000u);
}

TEST_F(times_report, total_durations_cover_the_whole_counter) {
    // The largest 32-bit value: 49710 * 86400 leaves 23295 s, which is 6h 28m 15s. A signed
    // reading would turn it into -1.
    tallies.cfg_total_seconds = 4294967295u;
    tallies.cfg_playback_seconds = 4294967295u;
    const lines written = run_total();
    ASSERT_GE(written.size(), 7u);
    EXPECT_EQ(written[1], "total time: 49710d 6h 28m 15s");
    EXPECT_EQ(written[2], "total playback time: 49710d 6h 28m 15s (100.0000000% of total time)");
    EXPECT_EQ(written[3], "total idle time: 0d 0h 0m 0s");
}

TEST_F(times_report, a_zero_session_count_divides_by_one) {
    tallies.cfg_total_seconds = 100000;
    tallies.cfg_playback_seconds = 36000;
    // With a divisor of 1 the averages equal the totals, while the on_init line still prints the
    // real 0.
    tallies.cfg_sessions = 0;
    const lines written = run_total();
    ASSERT_GE(written.size(), 7u);
    EXPECT_EQ(written[4], "on_init: 0");
    EXPECT_EQ(written[5], "average session time: 1d 3h 46m 40s");
    EXPECT_EQ(written[6], "average session playback time: 0d 10h 0m 0s");
}

TEST_F(times_report, host_texts_are_written_unchanged) {
    host.portable = true;
    // A hex escape runs on as long as hex digits follow. The s after \xBC ends it here, and the
    // space after \xA9 does so below, so the bytes stay as meant.
    host.profile_path = "D:\\M\xC3\xBCsik\\profile";
    tallies.cfg_version_history = "v\xC3\xA9 1";
    tallies.cfg_installed_versions = 1;
    const lines written = run_total();
    ASSERT_GE(written.size(), 12u);
    EXPECT_EQ(written[8], "version history: foobar2000 v\xC3\xA9 1");
    EXPECT_EQ(written[9], "installed versions: 1");
    EXPECT_EQ(written[10], "portable mode = true");
    EXPECT_EQ(written[11], "profile path: D:\\M\xC3\xBCsik\\profile");
}

TEST_F(times_report, os_numbers_are_signed) {
    // 0x80000000 and 0xFFFFFFFF print as -2147483648 and -1. The service pack numbers are 16 bits
    // wide, so 65535 fits a signed int and stays positive.
    set_os(0x80000000u, 10, 0, 0xFFFFFFFFu, 0, 65535);
    const lines written = run_total();
    ASSERT_EQ(written.size(), total_zero_form.size());
    EXPECT_EQ(written[10], "OS: -2147483648.10.0.-1 (SP0.65535)");
}

}  // namespace
}  // namespace tallyscope::testing
