// The init and quit hooks and the one-second clock.

#include "session_lifecycle.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "case_name.h"
#include "component_fixture.h"
#include "records.h"
#include "reset_stamp.h"

namespace tallyscope::testing {
namespace {

using stamp_value = std::array<std::uint32_t, 6>;

// The pointers to members in `s` let one function read any group of six fields. std::array
// compares from the first element on, so with the year first and the second last, EXPECT_LE on two
// results compares them in time.
stamp_value stamp_of(const store& t, const stamp_fields& s) {
    return {t.*s.year, t.*s.month, t.*s.day, t.*s.hour, t.*s.minute, t.*s.second};
}

void set_stamp(store& t, const stamp_fields& s, const stamp_value& v) {
    t.*s.year = v[0];
    t.*s.month = v[1];
    t.*s.day = v[2];
    t.*s.hour = v[3];
    t.*s.minute = v[4];
    t.*s.second = v[5];
}

// Leaves out the weekday and the milliseconds, which the stamps do not hold either, so the result
// compares directly with stamp_of().
stamp_value utc_now() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

class session : public ::testing::Test {
  protected:
    // The third member of SYSTEMTIME is the weekday, so this is 5 March 2024, 06:07:08.900.
    session() { platform_control::set_utc_clock(SYSTEMTIME{2024, 3, 0, 5, 6, 7, 8, 900}); }
    // Runs for tests that called on_quit() themselves as well, so the hook has to bear a second
    // call. The body runs before any member is destroyed, so the clock is stopped while the store
    // still exists.
    ~session() override { hook.on_quit(); }

    // Runs the init hook and returns the UTC times read just before and after it, between which
    // its stamps must lie (the same time on the substitute clock, which stands still).
    std::pair<stamp_value, stamp_value> init() {
        const auto before = utc_now();
        hook.on_init();
        return {before, utc_now()};
    }

    // Must stay first: `t` and `hook` are bound to parts of it, and members are built in this
    // order and destroyed in the reverse.
    component_fixture f;
    store& t = f.tallies;
    start hook{f.tallies, f.services};
};

TEST_F(session, first_start_counts_the_session_stamps_every_group_and_records_the_version) {
    const auto [before, after] = init();
    // Both counters start at 1 in a fresh store, so the first start already brings them to 2.
    EXPECT_EQ(t.cfg_sessions, 2u);
    EXPECT_EQ(t.cfg_event_sessions, 2u);
    for (const auto& stamp : all_stamps) {
        EXPECT_LE(before, stamp_of(t, stamp));
        EXPECT_LE(stamp_of(t, stamp), after);
    }
    // The exact value holds because the substitute clock stands still; the 900 milliseconds are
    // dropped, not rounded up to second 9.
    EXPECT_EQ(stamp_of(t, times_stamp), (stamp_value{2024, 3, 5, 6, 7, 8}));
    EXPECT_EQ(t.host_version_text, "1.1.11");
    EXPECT_EQ(t.cfg_last_version.get(), "1.1.11");
    EXPECT_EQ(t.cfg_version_history.get(), "1.1.11");
    EXPECT_EQ(t.cfg_installed_versions, 1u);
    // No track has been started yet, so the averages keep the zero of a fresh store.
    EXPECT_EQ(t.total_avg_playback_seconds, 0.0);
    EXPECT_EQ(t.total_played_percent, 0.0);
    EXPECT_NE(t.timer_id, 0u);
}

TEST_F(session, only_groups_whose_year_is_zero_are_stamped_and_then_in_all_six_fields) {
    // The year alone decides. This group keeps its zero month and day because 2011 is not zero,
    // while the codecs group below loses its non-zero month to second because its year is zero.
    set_stamp(t, times_stamp, {2011, 0, 0, 0, 0, 0});
    set_stamp(t, averages_stamp, {1999, 12, 31, 23, 59, 59});
    set_stamp(t, codecs_stamp, {0, 5, 6, 7, 8, 9});
    const auto [before, after] = init();
    EXPECT_EQ(stamp_of(t, times_stamp), (stamp_value{2011, 0, 0, 0, 0, 0}));
    EXPECT_EQ(stamp_of(t, averages_stamp), (stamp_value{1999, 12, 31, 23, 59, 59}));
    for (const auto& stamped : {events_stamp, codecs_stamp}) {
        EXPECT_LE(before, stamp_of(t, stamped));
        EXPECT_LE(stamp_of(t, stamped), after);
    }
}

TEST_F(session, init_recomputes_the_total_averages_from_the_restored_sums) {
    // 300 / 3 gives the average playback of 100 seconds, 600 / 3 the average length of 200, and
    // 300 of 600 seconds is 50 percent.
    t.cfg_tracks_started = 3;
    t.cfg_track_playback_seconds = 300;
    t.cfg_sum_length_seconds = 600;
    init();
    EXPECT_EQ(t.total_avg_playback_seconds, 100.0);
    EXPECT_EQ(t.total_avg_length_seconds, 200.0);
    EXPECT_EQ(t.total_played_percent, 50.0);
}

TEST_F(session, init_leaves_the_averages_alone_while_no_track_was_started) {
    // The sum of 9 with no track started would mean a division by zero; the average set here has
    // to survive instead.
    t.total_avg_rating = 4.5;
    t.cfg_sum_rating = 9;
    init();
    EXPECT_EQ(t.total_avg_rating, 4.5);
}

// The first three values stand for what an earlier session stored, the last three for what the
// store must hold after the final start.
struct version_case {
    const char* name;
    std::string last, history;
    std::uint32_t installed;
    std::vector<std::string> versions;  // the host version at each start
    std::string expected_last, expected_history;
    std::uint32_t expected_installed;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in a failure, not
// its raw bytes.
void PrintTo(const version_case& row, std::ostream* os) { *os << row.name; }

// A version is compared with the last one only, not looked up in the history, so A, B, A is listed
// in full and counts 3. With an empty last version the history starts anew and the count ends at
// 1, whether it began at 0 or, as after a times reset, at 1.
const version_case version_cases[] = {
    {"first_start", "", "", 0, {"1.1.11"}, "1.1.11", "1.1.11", 1},
    {"same_version_again", "1.1.11", "1.1.11", 1, {"1.1.11"}, "1.1.11", "1.1.11", 1},
    {"back_to_an_earlier_version", "", "", 0, {"A", "B", "A"}, "A", "A, B, A", 3},
    {"after_a_times_reset", "", "", 1, {"2.0"}, "2.0", "2.0", 1},
    {"a_new_version_is_appended",
     "1.1.10",
     "1.1.9, 1.1.10",
     2,
     {"1.1.11"},
     "1.1.11",
     "1.1.9, 1.1.10, 1.1.11",
     3},
    {"versions_compare_byte_for_byte", "v1.0", "v1.0", 1, {"V1.0"}, "V1.0", "v1.0, V1.0", 2},
};

class version_history : public session, public ::testing::WithParamInterface<version_case> {};

TEST_P(version_history, follows_the_host_version_from_start_to_start) {
    const auto& c = GetParam();
    t.cfg_last_version = c.last;
    t.cfg_version_history = c.history;
    t.cfg_installed_versions = c.installed;
    for (const auto& version : c.versions) {
        // Has to be set before on_init(), which reads it. The same store serves every start in the
        // row, so each start sees what the one before left.
        f.host.version.version_text = version;
        hook.on_init();
        hook.on_quit();
        EXPECT_EQ(t.host_version_text, version);
    }
    EXPECT_EQ(t.cfg_last_version.get(), c.expected_last);
    EXPECT_EQ(t.cfg_version_history.get(), c.expected_history);
    EXPECT_EQ(t.cfg_installed_versions, c.expected_installed);
}

INSTANTIATE_TEST_SUITE_P(cases, version_history, ::testing::ValuesIn(version_cases), case_name{});

TEST_F(session, without_version_information_the_hook_fails_after_the_stamps) {
    // The lambdas below capture nothing, so they convert to plain function pointers.
    struct failure {
        void (*break_host)(fake_host&);
        const char* message;
    };
    const failure failures[] = {
        {[](fake_host& h) { h.remove_all(core_version_info::class_guid); }, "Service not found"},
        {[](fake_host& h) { h.duplicate(core_version_info::class_guid); }, "Service duplicated"},
        {[](fake_host& h) { h.version.offers_extension = false; }, "Service extension not found"},
    };
    for (const auto& fail : failures) {
        SCOPED_TRACE(fail.message);
        // Each failure gets a host and store of its own, as the broken service and the raised
        // counters would otherwise carry over to the next.
        component_fixture g;
        start broken{g.tallies, g.services};
        g.tallies.cfg_last_version = "old";
        g.tallies.cfg_version_history = "old";
        g.tallies.cfg_installed_versions = 1;
        // A rating sum of 3 over 2 tracks gives the 1.5 expected below, which shows that the
        // averages are computed before the version lookup fails.
        g.tallies.cfg_tracks_started = 2;
        g.tallies.cfg_sum_rating = 3;
        fail.break_host(g.host);
        try {
            broken.on_init();
            ADD_FAILURE() << "the init hook ended normally";
        } catch (const host_exception& e) {
            EXPECT_STREQ(e.what(), fail.message);
        }
        EXPECT_EQ(g.tallies.cfg_sessions, 2u);
        EXPECT_EQ(g.tallies.total_avg_rating, 1.5);
        EXPECT_NE(g.tallies.cfg_codecs_reset_year, 0u);
        // From here on the checks show that a failed lookup leaves the version variables
        // untouched.
        EXPECT_EQ(g.tallies.host_version_text, "");
        EXPECT_EQ(g.tallies.cfg_last_version.get(), "old");
        EXPECT_EQ(g.tallies.cfg_version_history.get(), "old");
        EXPECT_EQ(g.tallies.cfg_installed_versions, 1u);
        // The clock runs all the same.
        on_clock_tick(nullptr, WM_TIMER, g.tallies.timer_id, 0);
        EXPECT_EQ(g.tallies.cfg_total_seconds, 1u);
        // The fixture's destructor quits only `hook`, so this one must be ended here, before `g`
        // and its store go out of scope.
        broken.on_quit();
    }
}

TEST_F(session, a_tick_adds_one_second_of_running_time_and_nothing_else) {
    init();
    const bytes before = save(t);
    const double playback_before = t.session_playback_seconds;
    for (int i = 0; i < 3; ++i) on_clock_tick(nullptr, WM_TIMER, t.timer_id, 0);
    EXPECT_EQ(t.session_total_seconds, 3.0);
    EXPECT_EQ(t.cfg_total_seconds, 3u);
    EXPECT_EQ(t.session_playback_seconds, playback_before);
    // Puts back the one stored variable that a tick may change; equal bytes then prove that no
    // other stored variable moved.
    t.cfg_total_seconds = 0;
    EXPECT_EQ(save(t), before);
}

TEST_F(session, ticks_after_the_quit_hook_reach_no_store) {
    init();
    hook.on_quit();
    on_clock_tick(nullptr, WM_TIMER, t.timer_id, 0);
    // The store is still alive here, so a tick that got through to it would show.
    EXPECT_EQ(t.cfg_total_seconds, 0u);
    EXPECT_EQ(t.session_total_seconds, 0.0);
}

TEST_F(session, the_counter_wraps_from_its_largest_value_to_zero) {
    init();
    // This is 2^32 - 1, the largest 32-bit value; unsigned arithmetic carries it to 0 without
    // overflow.
    t.cfg_total_seconds = 4294967295u;
    on_clock_tick(nullptr, WM_TIMER, t.timer_id, 0);
    EXPECT_EQ(t.cfg_total_seconds, 0u);
}

// The clock as the substitute system drives it.

TEST_F(session, the_clock_gets_a_system_assigned_identifier_and_ticks_every_second) {
    init();
    EXPECT_NE(t.timer_id, 0u);
    EXPECT_NE(t.timer_id, 1011u);
    EXPECT_EQ(platform_control::active_timer_count(), 1u);
    // At 999 ms the period is not over and nothing is counted; one more millisecond makes the
    // first tick, and two more seconds bring the count to 3.
    platform_control::advance_milliseconds(999);
    EXPECT_EQ(t.cfg_total_seconds, 0u);
    platform_control::advance_milliseconds(1);
    EXPECT_EQ(t.cfg_total_seconds, 1u);
    platform_control::advance_seconds(2);
    EXPECT_EQ(t.cfg_total_seconds, 3u);
    EXPECT_EQ(t.session_total_seconds, 3.0);
}

TEST_F(session, the_quit_hook_kills_the_clock) {
    init();
    platform_control::advance_seconds(2);
    hook.on_quit();
    EXPECT_EQ(platform_control::active_timer_count(), 0u);
    // Five more seconds pass with no timer left, so the count stays at the 2 reached before the
    // quit.
    platform_control::advance_seconds(5);
    EXPECT_EQ(t.cfg_total_seconds, 2u);
    EXPECT_EQ(t.session_total_seconds, 2.0);
}

TEST_F(session, stamps_take_the_utc_time_of_the_start) {
    // Replaces the fixture's clock with 31 December 2011, 23:59:59.500. The 500 ms added next
    // carry through every field into 1 January 2012, 00:00:00.
    platform_control::set_utc_clock(SYSTEMTIME{2011, 12, 0, 31, 23, 59, 59, 500});
    platform_control::advance_milliseconds(500);
    init();
    EXPECT_EQ(stamp_of(t, events_stamp), (stamp_value{2012, 1, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace tallyscope::testing
