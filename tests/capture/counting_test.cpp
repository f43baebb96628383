// Every counting notification raises its session counter and its persisted twin by one, moves no
// other persisted value, and writes its monitor line exactly when the monitor is on.

#include <gtest/gtest.h>

#include <algorithm>

#include "capture_fixture.h"

namespace tallyscope::testing {
namespace {

// One row is one call into a handler together with the counters it must raise and the monitor line
// it must write. The tests below run on each row, so a new notification needs only a new row.
struct counting_case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; they
    // reach the handlers and the stock arguments through the fixture they are given.
    void (*call)(capture_fixture&);
    counter_pair counters;
    // The count of every call of a coded notification, or nulls.
    counter_pair any;
    // Compared as the whole line, so the text in a row has to match what the handler writes
    // character for character.
    std::string_view line;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const counting_case& c, std::ostream* out) { *out << c.name; }

// Null member pointers mark a notification without a code. Applying one to a store is undefined
// behaviour, so each test checks the pair before using it.
constexpr counter_pair none{nullptr, nullptr};
// Shared by the rows of on_playback_starting: code 1 must raise the play counters and these as
// well, so a single call moves two counters in each scope.
constexpr counter_pair any_start{&store::session_starting, &store::cfg_starting};
constexpr counter_pair any_stop{&store::session_stop, &store::cfg_stop};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores. Coded notifications have one row per code, 0 to 6 for starting and 0 to 3 for
// stop.
const counting_case cases[] = {
    {"starting_default",
     [](capture_fixture& f) { f.play.on_playback_starting(0, false); },
     {&store::session_starting_default, &store::cfg_starting_default},
     any_start,
     "playback: on_playback_starting (default)"},
    {"starting_play",
     [](capture_fixture& f) { f.play.on_playback_starting(1, true); },
     {&store::session_starting_play, &store::cfg_starting_play},
     any_start,
     "playback: on_playback_starting (play)"},
    {"starting_next",
     [](capture_fixture& f) { f.play.on_playback_starting(2, false); },
     {&store::session_starting_next, &store::cfg_starting_next},
     any_start,
     "playback: on_playback_starting (next)"},
    {"starting_previous",
     [](capture_fixture& f) { f.play.on_playback_starting(3, false); },
     {&store::session_starting_previous, &store::cfg_starting_previous},
     any_start,
     "playback: on_playback_starting (previous)"},
    {"starting_settrack",
     [](capture_fixture& f) { f.play.on_playback_starting(4, false); },
     {&store::session_starting_settrack, &store::cfg_starting_settrack},
     any_start,
     "playback: on_playback_starting (settrack)"},
    {"starting_random",
     [](capture_fixture& f) { f.play.on_playback_starting(5, false); },
     {&store::session_starting_random, &store::cfg_starting_random},
     any_start,
     "playback: on_playback_starting (random)"},
    {"starting_resume",
     [](capture_fixture& f) { f.play.on_playback_starting(6, false); },
     {&store::session_starting_resume, &store::cfg_starting_resume},
     any_start,
     "playback: on_playback_starting (resume)"},
    {"stop_user",
     [](capture_fixture& f) { f.play.on_playback_stop(0); },
     {&store::session_stop_user, &store::cfg_stop_user},
     any_stop,
     "playback: on_playback_stop (user)"},
    {"stop_eof",
     [](capture_fixture& f) { f.play.on_playback_stop(1); },
     {&store::session_stop_eof, &store::cfg_stop_eof},
     any_stop,
     "playback: on_playback_stop (end of file)"},
    {"stop_starting_another",
     [](capture_fixture& f) { f.play.on_playback_stop(2); },
     {&store::session_stop_starting_another, &store::cfg_stop_starting_another},
     any_stop,
     "playback: on_playback_stop (starting another)"},
    {"stop_shutting_down",
     [](capture_fixture& f) { f.play.on_playback_stop(3); },
     {&store::session_stop_shutting_down, &store::cfg_stop_shutting_down},
     any_stop,
     "playback: on_playback_stop (shuting down)"},
    {"seek",
     [](capture_fixture& f) { f.play.on_playback_seek(12.5); },
     {&store::session_seek, &store::cfg_seek},
     none,
     "playback: on_playback_seek"},
    {"pause",
     [](capture_fixture& f) { f.play.on_playback_pause(true); },
     {&store::session_pause, &store::cfg_pause},
     none,
     "playback: on_playback_pause"},
    {"edited",
     [](capture_fixture& f) { f.play.on_playback_edited(&f.track); },
     {&store::session_edited, &store::cfg_edited},
     none,
     "playback: on_playback_edited"},
    {"dynamic_info",
     [](capture_fixture& f) { f.play.on_playback_dynamic_info(f.info); },
     {&store::session_dynamic_info, &store::cfg_dynamic_info},
     none,
     "playback: on_playback_dynamic_info"},
    {"dynamic_info_track",
     [](capture_fixture& f) { f.play.on_playback_dynamic_info_track(f.info); },
     {&store::session_dynamic_info_track, &store::cfg_dynamic_info_track},
     none,
     "playback: on_playback_dynamic_info_track"},
    {"volume_change",
     [](capture_fixture& f) { f.play.on_volume_change(-6.5f); },
     {&store::session_volume_change, &store::cfg_volume_change},
     none,
     "playback: on_volume_change"},
    {"selection_change",
     [](capture_fixture& f) { f.playlist.on_items_selection_change(0, f.bits, f.bits); },
     {&store::session_selection_change, &store::cfg_selection_change},
     none,
     "playlist: on_items_selection_change"},
    {"playlist_activate",
     [](capture_fixture& f) { f.playlist.on_playlist_activate(0, 1); },
     {&store::session_playlist_activate, &store::cfg_playlist_activate},
     none,
     "playlist: on_playlist_activate"},
    {"playlist_created",
     [](capture_fixture& f) { f.playlist.on_playlist_created(2, "New", 3); },
     {&store::session_playlist_created, &store::cfg_playlist_created},
     none,
     "playlist: on_playlist_created"},
    {"playlists_reorder",
     [](capture_fixture& f) {
         // A swap of two playlists; the array has as many entries as the count passed with it and
         // needs to live only for the call.
         const std::size_t order[] = {1, 0};
         f.playlist.on_playlists_reorder(order, 2);
     },
     {&store::session_playlists_reorder, &store::cfg_playlists_reorder},
     none,
     "playlist: on_playlists_reorder"},
    {"playlists_removed",
     [](capture_fixture& f) { f.playlist.on_playlists_removed(f.bits, 3, 2); },
     {&store::session_playlists_removed, &store::cfg_playlists_removed},
     none,
     "playlist: on_playlists_removed"},
    {"playlist_renamed",
     [](capture_fixture& f) { f.playlist.on_playlist_renamed(0, "Old", 3); },
     {&store::session_playlist_renamed, &store::cfg_playlist_renamed},
     none,
     "playlist: on_playlist_renamed"},
    {"playback_order_changed",
     [](capture_fixture& f) { f.playlist.on_playback_order_changed(4); },
     {&store::session_playback_order_changed, &store::cfg_playback_order_changed},
     none,
     "playlist: on_playback_order_changed"},
    {"item_played",
     [](capture_fixture& f) { f.collector.on_item_played(&f.track); },
     {&store::session_item_played, &store::cfg_item_played},
     none,
     "other: on_item_played"},
};

// Takes the name from the variable's own row, the same kind of name persisted_values uses as its
// key, so the two can be compared directly.
std::string_view name_of(const store& s, const cfg_uint store::*member) {
    return (s.*member).row().name;
}

// A member pointer carries no name, so the table of session counters is searched for an equal one.
std::string_view session_name(std::uint32_t store::*member) {
    for (const auto& [name, counter] : session_counters)
        if (counter == member) return name;
    // Returned as a name rather than raised as an error, so a counter left out of the table shows
    // up readably in the failed comparison.
    return "(not a session counter)";
}

// GoogleTest builds a new object for each test and row, so the counters start afresh and the tests
// can expect absolute values such as 1.
class counting : public ::testing::TestWithParam<counting_case> {
  protected:
    capture_fixture f;
};

TEST_P(counting, raises_its_pair_and_no_other_persisted_value) {
    const auto& c = GetParam();
    // The picture has to be taken before the call, since only the difference between two pictures
    // shows that no other value moved.
    const auto before = persisted_values(f.tallies);
    c.call(f);

    // For starting_play this ends up holding the names of cfg_starting_play and cfg_starting; for
    // seek it holds the name of cfg_seek alone.
    std::vector<std::string_view> expected{name_of(f.tallies, c.counters.total)};
    if (c.any.total) expected.push_back(name_of(f.tallies, c.any.total));
    // Vector equality depends on order, and the changed names come from maps ordered by name, so
    // the expected names are sorted to match.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(changed_variables(before, persisted_values(f.tallies)), expected);
    // The names alone would also match a counter raised by two, so the amounts are checked as
    // well.
    EXPECT_EQ(f.tallies.*c.counters.total, 1u);
    EXPECT_EQ(f.tallies.*c.counters.session, 1u);
    if (c.any.session) {
        EXPECT_EQ(f.tallies.*c.any.session, 1u);
    }
}

// The counterpart of the test above for the counters of the running session, which the picture of
// persisted values does not cover.
TEST_P(counting, raises_its_session_counters_and_no_other) {
    const auto& c = GetParam();
    const auto before = session_values(f.tallies);
    c.call(f);
    std::vector<std::string_view> expected{session_name(c.counters.session)};
    if (c.any.session) expected.push_back(session_name(c.any.session));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(changed_names(before, session_values(f.tallies)), expected);
}

TEST_P(counting, writes_its_line_only_while_the_monitor_is_on) {
    const auto& c = GetParam();
    c.call(f);
    // Nothing has switched the monitor on yet, so the first call must leave the console empty.
    EXPECT_TRUE(f.take_lines().empty());

    f.tallies.cfg_monitor_events = true;
    c.call(f);
    // take_lines emptied the console above, so this sees the second call alone and must find
    // exactly one line.
    EXPECT_EQ(f.take_lines(), std::vector<std::string>{std::string(c.line)});
    // Two calls give 2 in both scopes: the call made while the monitor was off was counted too.
    EXPECT_EQ(f.tallies.*c.counters.total, 2u);
    EXPECT_EQ(f.tallies.*c.counters.session, 2u);
}

// Presetting to 4294967295, the largest 32-bit value, makes the one expected increment land on 0
// instead of stopping at the top.
TEST_P(counting, wraps_from_the_largest_count_to_zero) {
    const auto& c = GetParam();
    // The shared pair is preset too, otherwise it would go from 0 to 1 and fail the check for zero
    // below.
    for (const auto& pair : {c.counters, c.any}) {
        if (!pair.total) continue;
        f.tallies.*pair.total = 4294967295u;
        f.tallies.*pair.session = 4294967295u;
    }
    c.call(f);
    for (const auto& pair : {c.counters, c.any}) {
        if (!pair.total) continue;
        EXPECT_EQ(f.tallies.*pair.total, 0u) << name_of(f.tallies, pair.total);
        // The message gives the persisted twin's name for the session counter as well, which is
        // enough to tell the pair.
        EXPECT_EQ(f.tallies.*pair.session, 0u) << name_of(f.tallies, pair.total);
    }
}

// Runs each test above once per row; by_case_name puts the row's name at the end of the test name
// in place of an index.
INSTANTIATE_TEST_SUITE_P(every_notification, counting, ::testing::ValuesIn(cases), by_case_name{});

}  // namespace
}  // namespace tallyscope::testing
