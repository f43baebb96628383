/*
 * Runs the reset menu commands against a filled store and checks what they ask, what they change
 * and what they print. A message box handler plays the user's answer and a settable clock supplies
 * the time, so nothing depends on a real window or on the time of day. The parameterised tests
 * snapshot the persisted variables, execute one command and compare each catalogue row with a
 * value worked out separately from the row's group, name and type. Values that are not persisted
 * are set and checked by their own helpers, since the snapshot does not contain them.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "command_sets.h"
#include "component_fixture.h"
#include "persisted_values.h"
#include "platform.h"

namespace tallyscope::testing {
namespace {

TEST(reset_command, does_nothing_when_the_main_thread_check_fails) {
    component_fixture f;
    int boxes = 0;
    // The handler would answer yes, so a command that went on despite the failed check would show
    // up both in the box count and in the store.
    platform_control::set_message_box_handler(
        [](void* context, const char16_t*, const char16_t*, UINT) {
            ++*static_cast<int*>(context);
            return IDYES;
        },
        &boxes);
    fill_all(f.tallies);
    const auto before = read_all(f.tallies);
    f.host.main_thread = false;
    mainmenu_commands_reset commands(f.tallies, f.services);
    // Index 5 is one past the five resets in the table below, so an index without a reset is
    // covered too.
    for (std::uint32_t index = 0; index < 6; ++index) commands.execute(index, nullptr);
    EXPECT_EQ(read_all(f.tallies), before);
    EXPECT_TRUE(f.host.console.lines.empty());
    EXPECT_EQ(boxes, 0);
}

// Values of the session scope and of the in-memory totals, which only some resets may touch.
void set_in_memory_values(store& values) {
    // The values are nonzero and differ from one another, so a field that was cleared or mixed up
    // with another one shows. The fractions are halves, which floating point holds exactly, so the
    // checks can use plain equality.
    values.session_new_track = 11;
    values.session_stop_user = 12;
    values.session_codec_mp3 = 13;
    values.session_sum_rating = 14;
    values.session_library_added_items = 15;
    values.session_total_seconds = 16.0;
    values.session_playback_seconds = 17.0;
    values.session_idle_seconds = 18.0;
    values.session_avg_rating = 19.5;
    values.session_played_percent = 20.5;
    values.last_stop_reason = 2;
    values.last_volume = -3.5f;
    values.total_avg_playback_seconds = 1.5;
    values.total_avg_rating = 2.5;
    values.total_avg_play_count = 3.5;
    values.total_avg_bitrate = 4.5;
    values.total_avg_filesize_mib = 5;
    values.total_avg_length_seconds = 6.5;
    values.total_avg_date = 7.5;
    values.total_avg_compression = 8;
    values.total_played_percent = 9.5;
}

// Repeats the numbers from set_in_memory_values, so the two must be changed together. No reset may
// touch these fields, not even the complete one.
void expect_session_values_kept(const store& values) {
    EXPECT_EQ(values.session_new_track, 11u);
    EXPECT_EQ(values.session_stop_user, 12u);
    EXPECT_EQ(values.session_codec_mp3, 13u);
    EXPECT_EQ(values.session_sum_rating, 14u);
    EXPECT_EQ(values.session_library_added_items, 15u);
    EXPECT_EQ(values.session_total_seconds, 16.0);
    EXPECT_EQ(values.session_playback_seconds, 17.0);
    EXPECT_EQ(values.session_idle_seconds, 18.0);
    EXPECT_EQ(values.session_avg_rating, 19.5);
    EXPECT_EQ(values.session_played_percent, 20.5);
    EXPECT_EQ(values.last_stop_reason, 2u);
    EXPECT_EQ(values.last_volume, -3.5f);
}

// These averages live in memory only. With zero set they must all have been cleared, otherwise
// they must still hold what set_in_memory_values gave them.
void expect_total_averages(const store& values, bool zero) {
    EXPECT_EQ(values.total_avg_playback_seconds, zero ? 0.0 : 1.5);
    EXPECT_EQ(values.total_avg_rating, zero ? 0.0 : 2.5);
    EXPECT_EQ(values.total_avg_play_count, zero ? 0.0 : 3.5);
    EXPECT_EQ(values.total_avg_bitrate, zero ? 0.0 : 4.5);
    EXPECT_EQ(values.total_avg_filesize_mib, zero ? 0u : 5u);
    EXPECT_EQ(values.total_avg_length_seconds, zero ? 0.0 : 6.5);
    EXPECT_EQ(values.total_avg_date, zero ? 0.0 : 7.5);
    EXPECT_EQ(values.total_avg_compression, zero ? 0u : 8u);
    EXPECT_EQ(values.total_played_percent, zero ? 0.0 : 9.5);
}

// Holds copies of the texts, since the pointers given to the handler need not outlive the call.
struct box_call {
    std::u16string caption;
    std::u16string text;
    UINT type;
};

struct message_boxes {
    int answer = IDYES;
    std::vector<box_call> calls;

    // Static so that it fits a plain function pointer; the object travels through the context
    // argument and must outlive the handler's use.
    static int handle(void* context, const char16_t* caption, const char16_t* text, UINT type) {
        auto& self = *static_cast<message_boxes*>(context);
        self.calls.push_back({caption, text, type});
        return self.answer;
    }
};

// The index selects the command and names the test, while the groups decide which persisted
// variables may change when the answer is yes.
struct reset_case {
    std::uint32_t index;
    std::u16string caption;
    std::u16string text;
    std::string line_on_yes;
    std::set<var_group> groups;
};

// Keeps GoogleTest from listing each case as a dump of its bytes, padding included.
void PrintTo(const reset_case& c, std::ostream* os) { *os << c.line_on_yes; }

// clang-format off
const reset_case reset_cases[] = {
    {0, u"Reset total times", u"Are you sure to reset total times?", "Total times resetted", {var_group::times, var_group::versions}},
    {1, u"Reset total events", u"Are you sure to reset total events?", "Total events resetted", {var_group::events}},
    {2, u"Reset total averages", u"Are you sure to reset total averages?", "Total averages resetted", {var_group::averages}},
    {3, u"Reset total codecs", u"Are you sure to reset total codecs?", "Total codecs resetted", {var_group::codecs}},
    {4, u"Complete Reset", u"Are you sure to reset completely?", "Completely resetted",
     {var_group::times, var_group::events, var_group::averages, var_group::codecs}},
};
// clang-format on

constexpr std::uint32_t complete_reset = 4;
// 9 July 2013, 22:05:17. The third field is the day of the week, which no stamp records. None of
// the stamped numbers lies in the range that fill_all hands out from 1000 upwards, so a stamp that
// was not written can't pass by chance.
constexpr SYSTEMTIME reset_time{2013, 7, 0, 9, 22, 5, 17, 0};

bool is_version_record(std::string_view name) {
    return name == "cfg_version_history" || name == "cfg_last_version" ||
           name == "cfg_installed_versions";
}

// What a confirmed reset leaves in a variable, worked out from the catalogue alone: stamps get the
// reset time, the session counts and the installed-version count restart at 1, texts are emptied
// and every other value of a reset group goes to 0. The complete reset keeps the version record.
bytes expected_after_reset(const catalogue_row& row, const reset_case& c, const bytes& before) {
    // The order of these checks matters: a row outside the reset groups keeps its bytes whatever
    // its name, so a stamp that belongs to another group must stay as it was.
    if (!c.groups.contains(row.group)) return before;
    // Applies to the complete reset alone. Resetting the total times does clear the version
    // record: its texts become empty and its count goes back to 1.
    if (c.index == complete_reset && is_version_record(row.name)) return before;
    constexpr std::array<std::pair<std::string_view, WORD>, 6> stamp_suffixes{{
        {"_reset_year", reset_time.wYear},
        {"_reset_month", reset_time.wMonth},
        {"_reset_day", reset_time.wDay},
        {"_reset_hour", reset_time.wHour},
        {"_reset_minute", reset_time.wMinute},
        {"_reset_second", reset_time.wSecond},
    }};
    // For example, cfg_times_reset_year ends with _reset_year and must hold 2013, stored low byte
    // first as DD 07 00 00.
    for (const auto& [suffix, value] : stamp_suffixes)
        if (row.name.ends_with(suffix)) return u32_payload(value);
    if (row.type == var_type::text) return {};
    if (row.name == "cfg_sessions" || row.name == "cfg_event_sessions" ||
        row.name == "cfg_installed_versions")
        return u32_payload(1);
    return u32_payload(0);
}

class reset_commands_test : public ::testing::TestWithParam<reset_case> {
  protected:
    reset_commands_test() {
        platform_control::set_message_box_handler(&message_boxes::handle, &boxes);
        platform_control::set_utc_clock(reset_time);
        fill_all(f.tallies);
        set_in_memory_values(f.tallies);
        // Taken last, after both fills, because the tests use it as the state from which a reset
        // starts.
        before = read_all(f.tallies);
    }

    component_fixture f;
    message_boxes boxes;
    persisted_values before;
    // Declared after the fixture because it is built from the fixture's store and services.
    mainmenu_commands_reset commands{f.tallies, f.services};
};

TEST_P(reset_commands_test, asks_once_with_its_caption_and_text) {
    commands.execute(GetParam().index, nullptr);
    // Stops the test if no box was shown, since the lines below read the first call.
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].caption, GetParam().caption);
    EXPECT_EQ(boxes.calls[0].text, GetParam().text);
    EXPECT_EQ(boxes.calls[0].type, MB_YESNO);
}

TEST_P(reset_commands_test, on_yes_resets_its_groups_stamps_them_and_says_so) {
    commands.execute(GetParam().index, nullptr);
    EXPECT_EQ(f.host.console.lines, std::vector<std::string>{GetParam().line_on_yes});
    const auto after = read_all(f.tallies);
    // Walks the whole catalogue and not just the reset groups, so a reset that reaches into a
    // foreign group fails under that variable's name.
    for (const auto& row : catalogue) {
        const std::string name(row.name);
        EXPECT_EQ(after.at(name), expected_after_reset(row, GetParam(), before.at(name))) << name;
    }
    expect_total_averages(f.tallies, GetParam().groups.contains(var_group::averages));
    expect_session_values_kept(f.tallies);
}

TEST_P(reset_commands_test, on_no_or_a_failed_box_changes_nothing_and_says_aborted) {
    // Anything but IDYES counts as no. 0 is what a message box returns when it could not be shown,
    // and IDOK is a positive answer that this kind of box does not offer.
    for (int answer : {IDNO, 0, IDOK}) {
        boxes.answer = answer;
        // The rounds share one fixture, so the line from the round before has to go. The store
        // needs no refill, because an aborted reset leaves it equal to the snapshot.
        f.host.console.clear();
        commands.execute(GetParam().index, nullptr);
        EXPECT_EQ(f.host.console.lines, std::vector<std::string>{"Aborted!"}) << answer;
        EXPECT_EQ(read_all(f.tallies), before) << answer;
        expect_total_averages(f.tallies, false);
        expect_session_values_kept(f.tallies);
    }
}

// Takes away the handler that the constructor installed; the command must then abort and not reset
// unasked.
TEST_P(reset_commands_test, without_a_handler_the_box_fails_and_counts_as_no) {
    platform_control::set_message_box_handler(nullptr, nullptr);
    commands.execute(GetParam().index, nullptr);
    EXPECT_EQ(f.host.console.lines, std::vector<std::string>{"Aborted!"});
    EXPECT_EQ(read_all(f.tallies), before);
}

INSTANTIATE_TEST_SUITE_P(each_command, reset_commands_test, ::testing::ValuesIn(reset_cases),
                         [](const auto& test) { return std::to_string(test.param.index); });

TEST(reset_command, stamps_the_utc_time_of_the_answer) {
    component_fixture f;
    // 29 February 2020, 23:59:58. Three seconds later it is 1 March, 00:00:01, so a stamp taken
    // before the answer would be wrong in every field except the year.
    platform_control::set_utc_clock({2020, 2, 0, 29, 23, 59, 58, 0});
    // The box stays open for three seconds of host time; the stamp is taken after the answer.
    platform_control::set_message_box_handler(
        [](void*, const char16_t*, const char16_t*, UINT) {
            platform_control::advance_seconds(3);
            return IDYES;
        },
        nullptr);
    mainmenu_commands_reset(f.tallies, f.services).execute(0, nullptr);
    const auto& s = f.tallies;
    EXPECT_EQ(s.cfg_times_reset_year.get(), 2020u);
    EXPECT_EQ(s.cfg_times_reset_month.get(), 3u);
    EXPECT_EQ(s.cfg_times_reset_day.get(), 1u);
    EXPECT_EQ(s.cfg_times_reset_hour.get(), 0u);
    EXPECT_EQ(s.cfg_times_reset_minute.get(), 0u);
    EXPECT_EQ(s.cfg_times_reset_second.get(), 1u);
}

}  // namespace
}  // namespace tallyscope::testing
