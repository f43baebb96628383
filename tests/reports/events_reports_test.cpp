// The session and total events reports: every counter, the last values and the sums.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "report_fixture.h"

namespace tallyscope::testing {
namespace {

// Expected texts and tests for reports 2 and 3, which print the same event counters for the
// session and for the stored total. A test sets fields of the shared `tallies`, calls `run`, and
// compares the returned console lines with a whole form or picks lines out by position or label.
// Running a report also stores its sum back into `tallies`, in `session_events_sum` or
// `cfg_events_sum`, so the tests read those fields only after the matching run. Lines are compared
// byte for byte, so the dashes of each heading count as much as the numbers.
const lines session_zero_form{
    "======== session events ========",
    "-------- playback events --------",
    "on_playback_new_track: 0",
    "on_playback_stop: 0",
    "----- last reason: 0 user",
    "----------0 user: 0",
    "----------1 end of file: 0",
    "----------2 starting another: 0",
    "----------3 shuting down: 0",
    "on_playback_seek: 0",
    "----- last seek time: 0.0000000",
    "on_playback_pause: 0",
    "on_playback_starting: 0",
    "----- last command: 0 default",
    "-----------1 play: 0",
    "-----------2 next: 0",
    "-----------3 previous: 0",
    "-----------4 settrack: 0",
    "-----------5 random: 0",
    "-----------6 resume: 0",
    "on_playback_edited: 0",
    "on_playback_dynamic_info: 0",
    "on_playback_dynamic_info_track: 0",
    "on_playback_time: 0.0000000",
    "on_volume_change: 0",
    "----- volume: 0.0000000",
    "-------- playlist events ---------",
    "on_items_selection_change: 0",
    "on_playlist_activate: 0",
    "on_playlist_created: 0",
    "on_playlist_renamed: 0",
    "on_playlists_removed: 0",
    "on_playlists_reorder: 0",
    "-------- library events ---------",
    "on_items_added: 0",
    "(items added: 0)",
    "on_items_removed: 0",
    "(items removed: 0)",
    "on_items_modified: 0",
    "(items modified: 0)",
    "-------- other events ---------",
    "on_item_played: 0",
    "on_playback_order_changed: 0",
    "--------- [session events sum: 0] --------",
};

// The total form differs from the session form by more than its title. It has an extra "on_init: "
// line, which moves each later line down by one, and some headings and the closing line have a
// different number of dashes. The library heading is the same in both, so the two forms can't be
// derived from each other by a plain replacement.
const lines total_zero_form{
    "======== total events ========",
    "--------- playback events ---------",
    "on_init: 1",
    "on_playback_new_track: 0",
    "on_playback_stop: 0",
    "----- last reason: 0 user",
    "----------0 user: 0",
    "----------1 end of file: 0",
    "----------2 starting another: 0",
    "----------3 shuting down: 0",
    "on_playback_seek: 0",
    "----- last seek time: 0.0000000",
    "on_playback_pause: 0",
    "on_playback_starting: 0",
    "----- last command: 0 default",
    "-----------1 play: 0",
    "-----------2 next: 0",
    "-----------3 previous: 0",
    "-----------4 settrack: 0",
    "-----------5 random: 0",
    "-----------6 resume: 0",
    "on_playback_edited: 0",
    "on_playback_dynamic_info: 0",
    "on_playback_dynamic_info_track: 0",
    "on_playback_time: 0.0000000",
    "on_volume_change: 0",
    "----- volume: 0.0000000",
    "--------- playlist events ---------",
    "on_items_selection_change: 0",
    "on_playlist_activate: 0",
    "on_playlist_created: 0",
    "on_playlist_renamed: 0",
    "on_playlists_removed: 0",
    "on_playlists_reorder: 0",
    "-------- library events ---------",
    "on_items_added: 0",
    "(items added: 0)",
    "on_items_removed: 0",
    "(items removed: 0)",
    "on_items_modified: 0",
    "(items modified: 0)",
    "--------- other events ---------",
    "on_item_played: 0",
    "on_playback_order_changed: 0",
    "--------- [total events sum: 1] ---------",
};

// Each counter holds its row number in the session and 1000 more in the total.
const lines session_numbered{
    "======== session events ========",
    "-------- playback events --------",
    "on_playback_new_track: 4",
    "on_playback_stop: 5",
    "----- last reason: 2 starting another",
    "----------0 user: 7",
    "----------1 end of file: 8",
    "----------2 starting another: 9",
    "----------3 shuting down: 10",
    "on_playback_seek: 11",
    "----- last seek time: 12.5000000",
    "on_playback_pause: 13",
    "on_playback_starting: 14",
    "----- last command: 5 random",
    "-----------1 play: 16",
    "-----------2 next: 17",
    "-----------3 previous: 18",
    "-----------4 settrack: 19",
    "-----------5 random: 20",
    "-----------6 resume: 21",
    "on_playback_edited: 22",
    "on_playback_dynamic_info: 23",
    "on_playback_dynamic_info_track: 24",
    "on_playback_time: 83.2500000",
    "on_volume_change: 26",
    "----- volume: -6.5000000",
    "-------- playlist events ---------",
    "on_items_selection_change: 29",
    "on_playlist_activate: 30",
    "on_playlist_created: 31",
    "on_playlist_renamed: 32",
    "on_playlists_removed: 33",
    "on_playlists_reorder: 34",
    "-------- library events ---------",
    "on_items_added: 36",
    "(items added: 37)",
    "on_items_removed: 38",
    "(items removed: 39)",
    "on_items_modified: 40",
    "(items modified: 41)",
    "-------- other events ---------",
    "on_item_played: 43",
    "on_playback_order_changed: 44",
    "--------- [session events sum: 532] --------",
};

// The sum takes in the twenty notification counts that the session sum has, each 1000 higher, plus
// the "on_init: " line: 532 + 20 * 1000 + 1003 = 21535. The breakdown lines by reason and by
// command, and the item counts in brackets, stay out of it.
const lines total_numbered{
    "======== total events ========",
    "--------- playback events ---------",
    "on_init: 1003",
    "on_playback_new_track: 1004",
    "on_playback_stop: 1005",
    "----- last reason: 2 starting another",
    "----------0 user: 1007",
    "----------1 end of file: 1008",
    "----------2 starting another: 1009",
    "----------3 shuting down: 1010",
    "on_playback_seek: 1011",
    "----- last seek time: 12.5000000",
    "on_playback_pause: 1013",
    "on_playback_starting: 1014",
    "----- last command: 5 random",
    "-----------1 play: 1016",
    "-----------2 next: 1017",
    "-----------3 previous: 1018",
    "-----------4 settrack: 1019",
    "-----------5 random: 1020",
    "-----------6 resume: 1021",
    "on_playback_edited: 1022",
    "on_playback_dynamic_info: 1023",
    "on_playback_dynamic_info_track: 1024",
    "on_playback_time: 83.2500000",
    "on_volume_change: 1026",
    "----- volume: -6.5000000",
    "--------- playlist events ---------",
    "on_items_selection_change: 1029",
    "on_playlist_activate: 1030",
    "on_playlist_created: 1031",
    "on_playlist_renamed: 1032",
    "on_playlists_removed: 1033",
    "on_playlists_reorder: 1034",
    "-------- library events ---------",
    "on_items_added: 1036",
    "(items added: 1037)",
    "on_items_removed: 1038",
    "(items removed: 1039)",
    "on_items_modified: 1040",
    "(items modified: 1041)",
    "--------- other events ---------",
    "on_item_played: 1043",
    "on_playback_order_changed: 1044",
    "--------- [total events sum: 21535] ---------",
};

// The fixture adds only the numbering helper. Tests that want the zero forms leave `tallies` as it
// was built and don't call it.
class events_report : public report_test {
  protected:
    // The numbers are the one-based line positions of the total form, so they have gaps where a
    // line is not a counter: 6 is the last reason, 12 the last seek time, 15 the last command, 25
    // the playback time. As no two counters share a value, a counter printed on the wrong line, or
    // taken from the other scope, shows up as a wrong number. A new report line means renumbering
    // here and in both numbered forms.
    void number_every_counter() {
        tallies.session_new_track = 4;
        tallies.session_stop = 5;
        tallies.session_stop_user = 7;
        tallies.session_stop_eof = 8;
        tallies.session_stop_starting_another = 9;
        tallies.session_stop_shutting_down = 10;
        tallies.session_seek = 11;
        tallies.session_pause = 13;
        tallies.session_starting = 14;
        tallies.session_starting_play = 16;
        tallies.session_starting_next = 17;
        tallies.session_starting_previous = 18;
        tallies.session_starting_settrack = 19;
        tallies.session_starting_random = 20;
        tallies.session_starting_resume = 21;
        tallies.session_edited = 22;
        tallies.session_dynamic_info = 23;
        tallies.session_dynamic_info_track = 24;
        tallies.session_volume_change = 26;
        tallies.session_selection_change = 29;
        tallies.session_playlist_activate = 30;
        tallies.session_playlist_created = 31;
        tallies.session_playlist_renamed = 32;
        tallies.session_playlists_removed = 33;
        tallies.session_playlists_reorder = 34;
        tallies.session_library_added = 36;
        tallies.session_library_added_items = 37;
        tallies.session_library_removed = 38;
        tallies.session_library_removed_items = 39;
        tallies.session_library_modified = 40;
        tallies.session_library_modified_items = 41;
        tallies.session_item_played = 43;
        tallies.session_playback_order_changed = 44;
        // The total has no session counterpart for this one. It fills the "on_init: " line, third
        // in the total form.
        tallies.cfg_event_sessions = 1003;
        tallies.cfg_new_track = 1004;
        tallies.cfg_stop = 1005;
        tallies.cfg_stop_user = 1007;
        tallies.cfg_stop_eof = 1008;
        tallies.cfg_stop_starting_another = 1009;
        tallies.cfg_stop_shutting_down = 1010;
        tallies.cfg_seek = 1011;
        tallies.cfg_pause = 1013;
        tallies.cfg_starting = 1014;
        tallies.cfg_starting_play = 1016;
        tallies.cfg_starting_next = 1017;
        tallies.cfg_starting_previous = 1018;
        tallies.cfg_starting_settrack = 1019;
        tallies.cfg_starting_random = 1020;
        tallies.cfg_starting_resume = 1021;
        tallies.cfg_edited = 1022;
        tallies.cfg_dynamic_info = 1023;
        tallies.cfg_dynamic_info_track = 1024;
        tallies.cfg_volume_change = 1026;
        tallies.cfg_selection_change = 1029;
        tallies.cfg_playlist_activate = 1030;
        tallies.cfg_playlist_created = 1031;
        tallies.cfg_playlist_renamed = 1032;
        tallies.cfg_playlists_removed = 1033;
        tallies.cfg_playlists_reorder = 1034;
        tallies.cfg_library_added = 1036;
        tallies.cfg_library_added_items = 1037;
        tallies.cfg_library_removed = 1038;
        tallies.cfg_library_removed_items = 1039;
        tallies.cfg_library_modified = 1040;
        tallies.cfg_library_modified_items = 1041;
        tallies.cfg_item_played = 1043;
        tallies.cfg_playback_order_changed = 1044;
        // Starts with command 0 are neither printed nor summed.
        tallies.session_starting_default = 6;
        tallies.cfg_starting_default = 1006;
        // The last values exist once and are not split by scope, so both reports must print the
        // same ones. Code 2 is printed with its name as "2 starting another" and command 5 as "5
        // random".
        tallies.last_stop_reason = 2;
        tallies.last_starting_command = 5;
        // 12.5, 83.25 and -6.5 have exact binary forms, so their seven printed decimals involve no
        // rounding.
        tallies.last_seek_time = 12.5;
        tallies.last_playback_time = 83.25;
        tallies.last_volume = -6.5f;
    }
};

// Fresh tallies give a session sum of 0 but a total sum of 1, because the single counted session
// is part of the total.
TEST_F(events_report, zero_forms) {
    EXPECT_REPORT(run(2), session_zero_form);
    EXPECT_EQ(tallies.session_events_sum, 0u);
    // cfg_event_sessions defaults to 1.
    EXPECT_REPORT(run(3), total_zero_form);
    EXPECT_EQ(tallies.cfg_events_sum, 1u);
}

// Both scopes are filled before either report runs, so a report that mixed them would print a
// number off by 1000. The sum is checked twice, as text in the last line and as the field the
// report stores.
TEST_F(events_report, each_scope_prints_its_own_counters_and_stores_its_sum) {
    number_every_counter();
    EXPECT_REPORT(run(2), session_numbered);
    EXPECT_EQ(tallies.session_events_sum, 532u);
    EXPECT_REPORT(run(3), total_numbered);
    EXPECT_EQ(tallies.cfg_events_sum, 21535u);
}

// -100.123456f can't be held exactly, and the nearest float prints as -100.1234589 at seven
// places. The report must widen the float as it is, without rounding it back to the decimal that
// was typed.
TEST_F(events_report, the_volume_shows_the_digits_of_the_float_it_is_kept_in) {
    tallies.last_volume = -100.123456f;
    // Both reports read the same `last_volume`, so the same line is expected from each. The line
    // is searched for, because its position differs between the two.
    for (const std::uint32_t index : {2u, 3u}) {
        const auto written = run(index);
        EXPECT_NE(std::find(written.begin(), written.end(), "----- volume: -100.1234589"),
                  written.end())
            << index;
    }
}

// The first run leaves 21535 in `cfg_events_sum`. The second must start its sum from nothing again
// and not add to the stored value, which would change the last line. `run` clears the console
// first, so the lines of the two runs don't pile up.
TEST_F(events_report, running_a_report_again_writes_the_same_text) {
    number_every_counter();
    EXPECT_REPORT(run(3), total_numbered);
    EXPECT_REPORT(run(3), total_numbered);
}

TEST_F(events_report, the_total_report_ends_with_its_reset_line_after_the_sum) {
    // The six members are passed as pointers in the order year, month, day, hour, minute, second,
    // and the values must follow the same order.
    set_stamp(&store::cfg_events_reset_year, &store::cfg_events_reset_month,
              &store::cfg_events_reset_day, &store::cfg_events_reset_hour,
              &store::cfg_events_reset_minute, &store::cfg_events_reset_second,
              {2011, 4, 9, 8, 5, 3});
    // With the counters untouched the report is the zero form plus one line. The stamp is printed
    // without padding, so April 9th at 8:05:03 gives "2011-4-9  8h 5m 3s".
    EXPECT_REPORT(run(3), joined(total_zero_form, {"(last reset: 2011-4-9  8h 5m 3s)"}));
    // The session report has no reset line.
    EXPECT_REPORT(run(2), session_zero_form);
}

// The known reasons are 0 to 3 and the known commands 0 to 6. Any code beyond them must give a
// fixed word in place of a number and a name.
TEST_F(events_report, codes_outside_the_known_ones_are_undetermined) {
    struct code_case {
        std::uint32_t reason;
        std::uint32_t command;
        const char* reason_line;
        const char* command_line;
    };
    // The first row holds the last known code of each kind, the second the first unknown one, and
    // the third the largest 32-bit value, so a wrong bound on either side is caught.
    const code_case cases[] = {
        {3, 6, "----- last reason: 3 shuting down", "----- last command: 6 resume"},
        {4, 7, "----- last reason: undetermined", "----- last command: undetermined"},
        {0xFFFFFFFF, 0xFFFFFFFF, "----- last reason: undetermined",
         "----- last command: undetermined"},
    };
    for (const code_case& c : cases) {
        tallies.last_stop_reason = c.reason;
        tallies.last_starting_command = c.command;
        for (const std::uint32_t index : {2u, 3u}) {
            const lines written = run(index);
            const std::size_t offset = index == 3 ? 1 : 0;  // the total report's "on_init: " line
            // This has to be fatal, since the two checks after it index into `written` and a short
            // report would be read past its end.
            ASSERT_GT(written.size(), 13 + offset);
            EXPECT_EQ(written[4 + offset], c.reason_line);
            EXPECT_EQ(written[13 + offset], c.command_line);
        }
    }
}

// The number at the end of the line that starts with `label`.
std::uint32_t printed(const lines& written, const std::string& label) {
    // The label has to match from the start of the line and includes the colon and space. That
    // keeps "on_playback_dynamic_info: " from matching the "on_playback_dynamic_info_track: "
    // line. The first match wins.
    for (const std::string& line : written)
        if (line.rfind(label, 0) == 0)
            return static_cast<std::uint32_t>(std::stoul(line.substr(label.size())));
    // The failure is recorded but doesn't stop the test, so the caller goes on summing with 0 for
    // the missing line.
    ADD_FAILURE() << "no line " << label;
    return 0;
}

// The expected sums are rebuilt from the printed lines with 32-bit unsigned arithmetic, so text,
// stored sum and wraparound have to agree with one another.
TEST_F(events_report, each_sum_adds_the_printed_notification_counts_with_wraparound) {
    // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10, and the 2 library additions make it 0x12,
    // which is 18. The 8 items, the 50 user stops and the 1000 seconds below must not change that.
    tallies.session_new_track = 0xFFFFFFF0u;
    tallies.session_selection_change = 0x20;
    tallies.session_library_added = 2;
    tallies.session_library_added_items = 8;  // two additions of 3 and 5 items
    tallies.session_stop_user = 50;
    tallies.session_playback_seconds = 1000;
    // The session count is at its maximum, so adding 1 start, 4 modifications and 3 played items
    // wraps to 7. The 400 modified items and the start with the default command are left out.
    tallies.cfg_event_sessions = 0xFFFFFFFFu;
    tallies.cfg_item_played = 3;
    tallies.cfg_library_modified = 4;
    tallies.cfg_library_modified_items = 400;
    tallies.cfg_starting = 1;
    tallies.cfg_starting_default = 1;

    // One label for each notification that counts toward both sums. Detail lines are missing on
    // purpose: a stop already counts once under "on_playback_stop: ", and adding its reason would
    // count it twice.
    const std::vector<std::string> summed_labels = {
        "on_playback_new_track: ",    "on_playback_stop: ",
        "on_playback_seek: ",         "on_playback_pause: ",
        "on_playback_starting: ",     "on_playback_edited: ",
        "on_playback_dynamic_info: ", "on_playback_dynamic_info_track: ",
        "on_volume_change: ",         "on_items_selection_change: ",
        "on_playlist_activate: ",     "on_playlist_created: ",
        "on_playlist_renamed: ",      "on_playlists_removed: ",
        "on_playlists_reorder: ",     "on_items_added: ",
        "on_items_removed: ",         "on_items_modified: ",
        "on_item_played: ",           "on_playback_order_changed: ",
    };
    const lines session = run(2);
    std::uint32_t session_sum = 0;
    for (const std::string& label : summed_labels) session_sum += printed(session, label);
    EXPECT_EQ(session_sum, 0x12u);
    EXPECT_EQ(session.back(), "--------- [session events sum: 18] --------");
    EXPECT_EQ(tallies.session_events_sum, session_sum);

    const lines total = run(3);
    // Only the total report prints "on_init: ", so its count starts the sum here and is not in the
    // shared label list.
    std::uint32_t total_sum = printed(total, "on_init: ");
    for (const std::string& label : summed_labels) total_sum += printed(total, label);
    EXPECT_EQ(total_sum, 7u);
    EXPECT_EQ(total.back(), "--------- [total events sum: 7] ---------");
    EXPECT_EQ(tallies.cfg_events_sum, total_sum);
}

}  // namespace
}  // namespace tallyscope::testing
