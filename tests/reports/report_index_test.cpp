// The report command set: nine indexes, one guard.

#include <gtest/gtest.h>

#include "report_fixture.h"

namespace tallyscope::testing {
namespace {

// Checks the table of reports and the one entry point that picks a report by index. The index is
// the position in the table, so the order of rows is fixed: the other tests ask for 2, 3 and 8 by
// number. The remaining tests cover what surrounds every report, namely the title, the range check
// and the main thread check.
TEST(report_table, lists_the_nine_reports_in_index_order) {
    const std::pair<std::string_view, std::string_view> expected[] = {
        {"Session times", "======== session times ========"},
        {"Total times", "======== total times ========"},
        {"Session events", "======== session events ========"},
        {"Total events", "======== total events ========"},
        {"Session averages", "======== session averages ========"},
        {"Total averages", "======== total averages ========"},
        {"Session codecs", "======== session codecs ========"},
        {"Total codecs", "======== total codecs ========"},
        {"Status", "======== status ========"},
    };
    // Fatal, because the loop runs to the table's size and also indexes `expected` with it.
    ASSERT_EQ(report_table.size(), std::size(expected));
    for (std::size_t i = 0; i < report_table.size(); ++i) {
        EXPECT_EQ(report_table[i].menu_name, expected[i].first);
        EXPECT_EQ(report_table[i].title, expected[i].second);
    }
}

class report_index : public report_test {};

TEST_F(report_index, each_report_opens_with_its_title) {
    for (std::uint32_t index = 0; index < report_count; ++index) {
        const lines written = run(index);
        ASSERT_FALSE(written.empty()) << index;
        EXPECT_EQ(written.front(), report_table[index].title);
    }
}

// 9 is the first index outside the table.
TEST_F(report_index, an_index_past_the_last_writes_nothing) {
    for (const std::uint32_t index : {9u, 10u, 0xFFFFFFFFu}) EXPECT_TRUE(run(index).empty());
}

// The stored sums start at values the counters can't give: 77 against 5 new tracks. A report that
// ran in part would overwrite them.
TEST_F(report_index, off_the_main_thread_no_report_writes_or_stores_anything) {
    tallies.session_new_track = 5;
    tallies.cfg_new_track = 6;
    tallies.session_events_sum = 77;
    tallies.cfg_events_sum = 88;
    tallies.session_total_seconds = 10;
    tallies.session_idle_seconds = 1.5;
    tallies.cfg_total_seconds = 10;
    tallies.cfg_idle_seconds = 99;
    host.main_thread = false;
    for (std::uint32_t index = 0; index < report_count; ++index) {
        EXPECT_TRUE(run(index).empty()) << index;
        // The count builds up over the loop, so each run must ask the host exactly once.
        EXPECT_EQ(host.main_thread_queries, static_cast<int>(index) + 1);
    }
    EXPECT_EQ(tallies.session_events_sum, 77u);
    EXPECT_EQ(tallies.cfg_events_sum, 88u);
    EXPECT_EQ(tallies.session_idle_seconds, 1.5);
    EXPECT_EQ(tallies.cfg_idle_seconds, 99u);
    EXPECT_TRUE(host.playback.queries.empty());
}

// The stored sum of 3 shows that the report did its work although no line came out. The query
// count stays 0 because the host was never reached.
TEST_F(report_index, without_host_services_a_report_runs_silently) {
    // The check answers true then, and the console takes nothing.
    services.set_available(false);
    tallies.session_new_track = 3;
    EXPECT_TRUE(run(2).empty());
    EXPECT_EQ(tallies.session_events_sum, 3u);
    EXPECT_EQ(host.main_thread_queries, 0);
}

}  // namespace
}  // namespace tallyscope::testing
