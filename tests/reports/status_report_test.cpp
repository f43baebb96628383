// The status report: the player's state, asked of the host line by line.

#include <gtest/gtest.h>

#include "report_fixture.h"

namespace tallyscope::testing {
namespace {

// Tests of report 8, which reads the live state of the fake host and not the tallies. Each test
// sets up the host, runs the report and checks its ten lines, the record of playback queries, or
// the lines left after an exception. The report writes as it goes, so a service that fails midway
// leaves the earlier lines on the console. When `run` throws it returns nothing, and those tests
// read `host.console.lines` themselves.
class status_report : public report_test {};

TEST_F(status_report, nothing_playing) {
    // The parentheses around the braced list are needed, as the macro would otherwise split it at
    // its commas.
    EXPECT_REPORT(run(8), (lines{
                              "======== status ========",
                              "cursor follows playback = false",
                              "playback follows cursor = false",
                              "stop after current = false",
                              "playing = false",
                              "paused = false",
                              "stopped = true",
                              "always on top = false",
                              "playback order = 0 default",
                              "-----------------",
                          }));
}

// Each setting is switched on at its own source: two come from the playback object, three from
// host settings and the order from the playlists. "stopped" is worked out from the playing and
// paused states and has no switch of its own.
TEST_F(status_report, playing_with_every_setting_on) {
    host.playback.playing = true;
    host.playback.stop_after_current = true;
    host.cursor_follows_playback.set(true);
    host.playback_follows_cursor.set(true);
    host.always_on_top.set(true);
    host.playlists.order = 5;
    EXPECT_REPORT(run(8), (lines{
                              "======== status ========",
                              "cursor follows playback = true",
                              "playback follows cursor = true",
                              "stop after current = true",
                              "playing = true",
                              "paused = false",
                              "stopped = false",
                              "always on top = true",
                              "playback order = 5 shuffle (albums)",
                              "-----------------",
                          }));
}

// "stopped" asks again whether the player is playing, and a yes settles it without a second
// question about paused. The record therefore ends with "is_playing", the third playback state
// query after the two for the lines above.
TEST_F(status_report, is_paused_is_not_asked_for_stopped_while_playing) {
    host.playback.playing = true;
    host.playback.paused = true;
    const lines written = run(8);
    ASSERT_EQ(written.size(), 10u);
    EXPECT_EQ(written[4], "playing = true");
    EXPECT_EQ(written[5], "paused = true");
    EXPECT_EQ(written[6], "stopped = false");
    EXPECT_EQ(host.playback.queries,
              (std::vector<std::string>{"get_stop_after_current", "is_playing", "is_paused",
                                        "is_playing"}));
}

// Here the second "is_playing" answers no, so "is_paused" has to be asked again, which makes five
// queries. Stopped means neither playing nor paused.
TEST_F(status_report, not_playing_but_paused_is_not_stopped) {
    host.playback.paused = true;
    const lines written = run(8);
    ASSERT_EQ(written.size(), 10u);
    EXPECT_EQ(written[4], "playing = false");
    EXPECT_EQ(written[5], "paused = true");
    EXPECT_EQ(written[6], "stopped = false");
    EXPECT_EQ(host.playback.queries,
              (std::vector<std::string>{"get_stop_after_current", "is_playing", "is_paused",
                                        "is_playing", "is_paused"}));
}

// 0 to 6 have names. 7 is the first order without one, and -1 turns into the largest
// `std::size_t`; both must give the fixed word and not read past the list of names.
TEST_F(status_report, playback_order_texts) {
    const std::pair<std::size_t, const char*> cases[] = {
        {0, "playback order = 0 default"},
        {1, "playback order = 1 repeat (playlist)"},
        {2, "playback order = 2 repeat (track)"},
        {3, "playback order = 3 random"},
        {4, "playback order = 4 shuffle (tracks)"},
        {5, "playback order = 5 shuffle (albums)"},
        {6, "playback order = 6 shuffle (folders)"},
        {7, "playback order = undetermined"},
        {static_cast<std::size_t>(-1), "playback order = undetermined"},
    };
    for (const auto& [order, line] : cases) {
        host.playlists.order = order;
        const lines written = run(8);
        ASSERT_EQ(written.size(), 10u);
        EXPECT_EQ(written[8], line);
    }
}

// The order is printed near the end but fetched right after the title. Without the playlist
// service the report therefore stops at one line, before any playback query.
TEST_F(status_report, the_order_is_asked_before_anything_is_written) {
    host.remove_all(playlist_manager::class_guid);
    EXPECT_THROW(run(8), exception_service_not_found);
    EXPECT_REPORT(host.console.lines, (lines{"======== status ========"}));
    EXPECT_TRUE(host.playback.queries.empty());
}

// The two cursor lines come from host settings and don't need the playback service, so they are
// out before the "stop after current" line asks for it.
TEST_F(status_report, a_missing_service_ends_the_report_after_the_lines_already_written) {
    host.remove_all(playback_control::class_guid);
    EXPECT_THROW(run(8), exception_service_not_found);
    EXPECT_REPORT(host.console.lines, (lines{
                                          "======== status ========",
                                          "cursor follows playback = false",
                                          "playback follows cursor = false",
                                      }));
}

// Seven lines precede the missing setting, and the order line after it is not written although its
// value was already fetched.
TEST_F(status_report, a_missing_host_setting_ends_the_report_where_it_is_asked) {
    host.remove(config_object::class_guid, host.always_on_top);
    EXPECT_THROW(run(8), exception_service_not_found);
    EXPECT_REPORT(host.console.lines, (lines{
                                          "======== status ========",
                                          "cursor follows playback = false",
                                          "playback follows cursor = false",
                                          "stop after current = false",
                                          "playing = false",
                                          "paused = false",
                                          "stopped = true",
                                      }));
}

// Two services under one id are an error of their own, thrown at the same point as a missing one:
// after the title and the two cursor lines.
TEST_F(status_report, a_duplicated_service_ends_the_report_with_the_host_error) {
    host.duplicate(playback_control::class_guid);
    EXPECT_THROW(run(8), exception_service_duplicated);
    EXPECT_EQ(host.console.lines.size(), 3u);
}

TEST_F(status_report, an_unreadable_setting_reads_false) {
    // A setting of two bytes, even with both set to 1, and one with no bytes at all both count as
    // false. Neither ends the report, which still writes its ten lines.
    host.cursor_follows_playback.bytes = {1, 1};
    host.always_on_top.bytes.clear();
    const lines written = run(8);
    ASSERT_EQ(written.size(), 10u);
    EXPECT_EQ(written[1], "cursor follows playback = false");
    EXPECT_EQ(written[7], "always on top = false");
}

// References are counted by the fake host objects. A count above zero after the run would mean the
// report kept a service it had asked for.
TEST_F(status_report, every_reference_taken_is_released) {
    host.playback.playing = true;
    run(8);
    EXPECT_EQ(host.playback.references, 0);
    EXPECT_EQ(host.playlists.references, 0);
    EXPECT_EQ(host.cursor_follows_playback.references, 0);
    EXPECT_EQ(host.always_on_top.references, 0);
    EXPECT_EQ(host.console.references, 0);
}

}  // namespace
}  // namespace tallyscope::testing
