// The play callback's own rules: codes outside the known ones, the last values kept, playback
// seconds, the new-track count, and its flag mask.

#include <gtest/gtest.h>

#include "capture_fixture.h"

namespace tallyscope::testing {
namespace {

using lines = std::vector<std::string>;

// GoogleTest builds a new instance for each test, so counters, fake host and captured lines start
// fresh. The expectations of 1u after a single call depend on that.
struct play_callback_test : ::testing::Test {
    capture_fixture f;
};

// One call with a code that has no counter of its own. `is_stop` picks the callback that receives
// `code`, and so also which branch of expectations applies.
struct unknown_code_case {
    const char* name;
    bool is_stop;
    std::uint32_t code;
    bool monitor;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const unknown_code_case& c, std::ostream* out) { *out << c.name; }

// Holds its own `capture_fixture` because it derives from `TestWithParam` and not from
// `play_callback_test`.
class unknown_code : public ::testing::TestWithParam<unknown_code_case> {
  protected:
    capture_fixture f;
};

// Counted in the notification's total, kept as the last code, "error" whatever the monitor says,
// and no per-code counter.
TEST_P(unknown_code, counts_the_call_keeps_the_code_and_writes_error) {
    const auto& c = GetParam();
    // Set before the two snapshots are taken, otherwise the switch itself would show up as a
    // changed variable.
    f.tallies.cfg_monitor_events = c.monitor;
    const auto before = persisted_values(f.tallies);
    const auto session_before = session_values(f.tallies);
    if (c.is_stop)
        f.play.on_playback_stop(c.code);
    else
        f.play.on_playback_starting(c.code, false);

    // The whole list is compared, so a second line would fail too. The rows cover the monitor both
    // off and on, and the expected text is the same for both.
    EXPECT_EQ(f.take_lines(), lines{"error"});
    // The last code is not in this expected list although it moves from 0 to, say, 4. The session
    // snapshot therefore does not report it, and it is checked separately below.
    EXPECT_EQ(changed_names(session_before, session_values(f.tallies)),
              std::vector<std::string_view>{c.is_stop ? "session_stop" : "session_starting"});
    const auto changed = changed_variables(before, persisted_values(f.tallies));
    if (c.is_stop) {
        EXPECT_EQ(changed, std::vector<std::string_view>{"cfg_stop"});
        EXPECT_EQ(f.tallies.session_stop, 1u);
        EXPECT_EQ(f.tallies.last_stop_reason, c.code);
        // The counters are unsigned and start at zero, so a zero sum shows that none of the four
        // took the call. A code wrongly mapped to a known reason would make it 1.
        EXPECT_EQ(f.tallies.session_stop_user + f.tallies.session_stop_eof +
                      f.tallies.session_stop_starting_another +
                      f.tallies.session_stop_shutting_down,
                  0u);
    } else {
        EXPECT_EQ(changed, std::vector<std::string_view>{"cfg_starting"});
        EXPECT_EQ(f.tallies.session_starting, 1u);
        EXPECT_EQ(f.tallies.last_starting_command, c.code);
        // The same check for the seven start commands. Code 7 must not spill into a neighbouring
        // counter, and 9 lies further out.
        EXPECT_EQ(f.tallies.session_starting_default + f.tallies.session_starting_play +
                      f.tallies.session_starting_next + f.tallies.session_starting_previous +
                      f.tallies.session_starting_settrack + f.tallies.session_starting_random +
                      f.tallies.session_starting_resume,
                  0u);
    }
}

// 4294967295 is the largest 32-bit value, so it would expose a signed conversion or an index
// computed from the code. The row names become part of the test names, which GoogleTest requires
// to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    codes, unknown_code,
    ::testing::Values(unknown_code_case{"stop_4_monitor_off", true, 4, false},
                      unknown_code_case{"stop_5_monitor_on", true, 5, true},
                      unknown_code_case{"stop_largest", true, 4294967295u, true},
                      unknown_code_case{"start_7_monitor_off", false, 7, false},
                      unknown_code_case{"start_9_monitor_on", false, 9, true}),
    by_case_name{});

// The zeros are checked before any call, so the later values can only come from the callbacks.
TEST_F(play_callback_test, last_values_start_at_zero_and_follow_every_call) {
    EXPECT_EQ(f.tallies.last_stop_reason, 0u);
    EXPECT_EQ(f.tallies.last_starting_command, 0u);

    // Two starts with different codes: the expected 2 shows that the later call replaces the 5,
    // whatever its second argument says.
    f.play.on_playback_starting(5, false);
    f.play.on_playback_starting(2, true);
    f.play.on_playback_stop(3);
    // 83.25, -12.5 and 41.0 are exact in binary floating point, so plain equality is enough below.
    f.play.on_playback_seek(83.25);
    f.play.on_volume_change(-12.5f);
    f.play.on_playback_time(41.0);
    EXPECT_EQ(f.tallies.last_starting_command, 2u);
    EXPECT_EQ(f.tallies.last_stop_reason, 3u);
    EXPECT_EQ(f.tallies.last_seek_time, 83.25);
    EXPECT_EQ(f.tallies.last_volume, -12.5f);
    EXPECT_EQ(f.tallies.last_playback_time, 41.0);

    // A valid code after an unknown one replaces it.
    f.play.on_playback_stop(8);
    // Code 8 has no counter but is still stored. The following 1 must overwrite it, so an unknown
    // code does not stick.
    f.play.on_playback_stop(1);
    EXPECT_EQ(f.tallies.last_stop_reason, 1u);
}

// The count is of calls, not of pauses: true followed by false gives 2 in both the session and the
// persisted counter.
TEST_F(play_callback_test, pausing_and_resuming_both_count) {
    f.play.on_playback_pause(true);
    f.play.on_playback_pause(false);
    EXPECT_EQ(f.tallies.session_pause, 2u);
    EXPECT_EQ(f.tallies.cfg_pause, 2u);
}

// The argument is a position and never enters the sum. Calls at 0.5, 17.0 and 1.25 give 3 seconds,
// not 18.75, and a position that moves backwards still adds one.
TEST_F(play_callback_test, each_playback_time_call_is_one_second_and_writes_nothing) {
    // With the monitor on, the empty line list at the end proves that this callback stays silent
    // by itself and not because the switch is off.
    f.tallies.cfg_monitor_events = true;
    const auto before = persisted_values(f.tallies);
    const auto session_before = session_values(f.tallies);
    f.play.on_playback_time(0.5);
    f.play.on_playback_time(17.0);
    f.play.on_playback_time(1.25);

    EXPECT_EQ(f.tallies.session_playback_seconds, 3.0);
    EXPECT_EQ(f.tallies.cfg_playback_seconds, 3u);
    EXPECT_EQ(f.tallies.cfg_track_playback_seconds, 3u);
    EXPECT_EQ(f.tallies.last_playback_time, 1.25);
    EXPECT_EQ(
        changed_variables(before, persisted_values(f.tallies)),
        (std::vector<std::string_view>{"cfg_playback_seconds", "cfg_track_playback_seconds"}));
    // Only one session value moves, while two persisted ones do: the overall seconds and the track
    // seconds.
    EXPECT_EQ(changed_names(session_before, session_values(f.tallies)),
              std::vector<std::string_view>{"session_playback_seconds"});
    EXPECT_TRUE(f.take_lines().empty());
}

// 4294967295 + 1 wraps to 0 in unsigned arithmetic. The track seconds have a counter of their own,
// so they go from 0 to 1 and are not affected by the wrap.
TEST_F(play_callback_test, playback_seconds_wrap_like_every_counter) {
    f.tallies.cfg_playback_seconds = 4294967295u;
    f.play.on_playback_time(0.0);
    EXPECT_EQ(f.tallies.cfg_playback_seconds, 0u);
    EXPECT_EQ(f.tallies.cfg_track_playback_seconds, 1u);
}

TEST_F(play_callback_test, a_new_track_counts_in_both_scopes_and_in_the_tracks_started) {
    // Starting from 7 separates the two persisted counters: `cfg_tracks_started` becomes 8 while
    // `cfg_new_track` becomes 1, so neither is copied from the other.
    f.tallies.cfg_tracks_started = 7;
    f.play.on_playback_new_track(&f.track);
    EXPECT_EQ(f.tallies.session_new_track, 1u);
    EXPECT_EQ(f.tallies.cfg_new_track, 1u);
    EXPECT_EQ(f.tallies.cfg_tracks_started, 8u);
    EXPECT_TRUE(f.take_lines().empty());
    // The track was held for the call and let go.
    EXPECT_EQ(f.track.references, 0);
    // A zero reference count would also result if the track were never held. The lock count of 1
    // rules that out and shows that it was taken once.
    EXPECT_EQ(f.track.lock_count, 1);
}

// The three counters are incremented independently, so each is set to its maximum and must reach 0
// in the same call.
TEST_F(play_callback_test, the_tracks_started_wrap_to_zero_through_a_new_track) {
    f.tallies.cfg_tracks_started = 4294967295u;
    f.tallies.cfg_new_track = 4294967295u;
    f.tallies.session_new_track = 4294967295u;
    f.play.on_playback_new_track(&f.track);
    EXPECT_EQ(f.tallies.cfg_tracks_started, 0u);
    EXPECT_EQ(f.tallies.cfg_new_track, 0u);
    EXPECT_EQ(f.tallies.session_new_track, 0u);
}

// Code 2 is written by its name, "next". The list comparison checks order as well as content, so
// the start line must be written before the new-track line.
TEST_F(play_callback_test, with_the_monitor_on_a_start_then_a_new_track_write_two_lines_in_order) {
    f.tallies.cfg_monitor_events = true;
    f.play.on_playback_starting(2, false);
    f.play.on_playback_new_track(&f.track);
    EXPECT_EQ(f.take_lines(),
              (lines{"playback: on_playback_starting (next)", "playback: on_playback_new_track"}));
}

TEST_F(play_callback_test, the_new_track_line_and_count_come_before_a_failed_sampling) {
    f.tallies.cfg_monitor_events = true;
    // Without the title format compiler the sampling cannot run, and the exception leaves the
    // callback.
    f.host.remove_all(titleformat_compiler::class_guid);
    EXPECT_THROW(f.play.on_playback_new_track(&f.track), exception_service_not_found);
    EXPECT_EQ(f.take_lines(), lines{"playback: on_playback_new_track"});
    // The counts are not rolled back by the exception, so they must be raised before the sampling
    // starts. The reference must be given back while the exception unwinds.
    EXPECT_EQ(f.tallies.session_new_track, 1u);
    EXPECT_EQ(f.tallies.cfg_new_track, 1u);
    EXPECT_EQ(f.tallies.cfg_tracks_started, 1u);
    EXPECT_EQ(f.track.references, 0);
}

// Two entry points on different objects receive the same track. A reference kept by either would
// leave the count above zero.
TEST_F(play_callback_test, held_tracks_are_released) {
    f.play.on_playback_edited(&f.track);
    f.collector.on_item_played(&f.track);
    EXPECT_EQ(f.track.references, 0);
}

// 1023 is 2^10 - 1, the ten lowest bits set, one for each notification. Clearing a bit would tell
// the host not to send that one.
TEST_F(play_callback_test, asks_for_all_ten_notifications) { EXPECT_EQ(f.play.get_flags(), 1023u); }

}  // namespace
}  // namespace tallyscope::testing
