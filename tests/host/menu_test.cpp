/*
 * Checks the menu entries a host would see: two popup groups and three command sets, with their
 * GUIDs, parents, priorities, texts, flags and actions. The expected values sit in tables of rows,
 * and one parametrised suite runs the same checks on each set against its own table. Each
 * parametrised test builds all three sets on one component fixture, so they share its tallies,
 * services and fake host. The later tests execute commands and look at the host's console lines
 * and the monitor switch to see what happened.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "command_sets.h"
#include "component_fixture.h"
#include "menu_groups.h"
#include "report_index.h"

namespace tallyscope::testing {
namespace {

// The expected GUIDs are spelled out here, so a changed identity in a group or command set fails
// the comparison instead of moving along with it.
constexpr GUID help_menu = "{25DC3DB7-996A-4F48-AF53-712032EFA04F}"_guid;
constexpr GUID submenu = "{528A79E4-4C53-4BA9-82BE-A2CA35BF16D2}"_guid;
constexpr GUID reset_submenu = "{D2094CAD-BB6E-4349-B89C-5DEBF8D86612}"_guid;

std::string display_string(mainmenu_group_popup& group) {
    string8 text;
    group.get_display_string(text);
    return text.str();
}

// The two groups form a chain: the parent of reset is the GUID of the submenu, whose own parent is
// the help menu. If the submenu's GUID changed in one place only, reset would hang under a parent
// that no group provides.
TEST(popup_groups, place_the_submenu_under_help_and_reset_inside_it) {
    mainmenu_group_popup_impl top(submenu_group);
    mainmenu_group_popup_impl reset(reset_submenu_group);
    EXPECT_EQ(top.get_guid(), submenu);
    EXPECT_EQ(top.get_parent(), help_menu);
    EXPECT_EQ(top.get_sort_priority(), 0x80000000u);
    EXPECT_EQ(display_string(top), "Tallyscope to console");
    EXPECT_EQ(reset.get_guid(), reset_submenu);
    EXPECT_EQ(reset.get_parent(), submenu);
    EXPECT_EQ(reset.get_sort_priority(), 0xFFFFFFFFu);
    EXPECT_EQ(display_string(reset), "Reset");
}

TEST(popup_groups, answer_as_popup_and_as_plain_group_and_nothing_else) {
    mainmenu_group_popup_impl group(submenu_group);
    for (const GUID& guid : {mainmenu_group_popup::class_guid, mainmenu_group::class_guid}) {
        service_base* out = nullptr;
        ASSERT_TRUE(group.service_query(out, guid));
        // The query hands back a service_base pointer, so both sides are brought to mainmenu_group
        // before the addresses are compared. This must hold for the base class GUID as well as for
        // the popup's own.
        EXPECT_EQ(static_cast<mainmenu_group*>(out), static_cast<mainmenu_group*>(&group));
    }
    service_base* out = nullptr;
    EXPECT_FALSE(group.service_query(out, mainmenu_commands::class_guid));
    // Both calls answer 1, so taking and releasing a reference moves no count. The group here is a
    // local variable, which a release must not destroy.
    EXPECT_EQ(group.service_add_ref(), 1);
    EXPECT_EQ(group.service_release(), 1);
}

// One expected command: index is the number passed to the set's methods, and the other fields are
// what they must answer for it.
struct command_case {
    std::uint32_t index;
    GUID guid;
    const char* name;
    const char* description;
};

// clang-format off
const std::vector<command_case> report_cases{
    {0, "{4AF34345-2232-42F2-BE8E-A66C4A316575}"_guid, "Session times", "Send times of the session to console"},
    {1, "{1A500F4B-5B4F-4070-B068-0924155C4A29}"_guid, "Total times", "Send total times to console"},
    {2, "{BD2E1F49-B7DC-4C5F-8D2B-A160F08D3BF1}"_guid, "Session events", "Send events of the session to console"},
    {3, "{44149CDF-7952-4F7F-A9D5-9B513B24452C}"_guid, "Total events", "Send total events to console"},
    {4, "{845980F4-8DDC-48D7-A9B2-2147D71CE4A9}"_guid, "Session averages", "Send averages of the session to console"},
    {5, "{ABE1BD24-3F46-4A77-9E21-F52225E6E670}"_guid, "Total averages", "Send total averages to console"},
    {6, "{B2C8156C-7A7C-4562-8F9E-800964C53647}"_guid, "Session codecs", "Send codecs of the session to console"},
    {7, "{93A5E38E-9F2D-4F27-A7C4-1B584B2E7FCF}"_guid, "Total codecs", "Send total codecs to console"},
    {8, "{07E43324-0385-4BC8-A2E2-35E7F49FE6A1}"_guid, "Status", "Send status information to console"},
};
const std::vector<command_case> reset_cases{
    {0, "{2928A5D3-7C81-4B98-8ED4-8B44698F26E5}"_guid, "Reset total times", "Reset only total times items"},
    {1, "{8430658D-54A7-40A9-9A2C-4EB51D6E298D}"_guid, "Reset total events", "Reset only total events items"},
    {2, "{BEC7E397-05C5-4A6B-8923-430B5695526A}"_guid, "Reset total averages", "Reset only total averages items"},
    {3, "{1D6AF6F1-7EA8-4D89-AB10-50BA9A7448FD}"_guid, "Reset total codecs", "Reset only total codecs items"},
    {4, "{8730ADA0-16C3-4603-B882-0D1E44C1E51C}"_guid, "Complete reset", "Reset all items completely"},
};
const std::vector<command_case> monitor_cases{
    {0, "{F5DD98F8-4237-4AE0-B2A0-79DAD011DD05}"_guid, "Monitor events", "Permanent monitoring of callbacks."},
};
// clang-format on

struct all_command_sets {
    // Must stay the first member: the three sets are constructed from its tallies and services,
    // and members are built in declaration order and destroyed in reverse.
    component_fixture f;
    mainmenu_commands_tallyscope reports{f.tallies, f.services};
    mainmenu_commands_reset resets{f.tallies, f.services};
    mainmenu_commands_monitor_events monitor{f.tallies, f.services};
};

struct command_set_case {
    const char* label;
    // A function and not a pointer to a set, because the table exists before any test has built
    // its all_command_sets.
    mainmenu_commands& (*pick)(all_command_sets&);
    GUID parent;
    std::uint32_t sort_priority;
    const std::vector<command_case>* commands;
};

// GoogleTest finds this by argument lookup and prints the label for a parameter, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const command_set_case& c, std::ostream* os) { *os << c.label; }

// clang-format off
const command_set_case command_sets[] = {
    {"reports", [](all_command_sets& s) -> mainmenu_commands& { return s.reports; }, submenu, 0x80000000u, &report_cases},
    {"resets", [](all_command_sets& s) -> mainmenu_commands& { return s.resets; }, reset_submenu, 0x80000000u, &reset_cases},
    {"monitor", [](all_command_sets& s) -> mainmenu_commands& { return s.monitor; }, submenu, 0xFFFFFFFFu, &monitor_cases},
};
// clang-format on

class command_set_test : public ::testing::TestWithParam<command_set_case> {
  protected:
    // Declared before f and set, which refer into it. GoogleTest makes a new fixture object for
    // each test, so a switch changed in one test is back at its start in the next.
    all_command_sets sets;
    component_fixture& f = sets.f;
    mainmenu_commands& set = GetParam().pick(sets);
    const std::vector<command_case>& rows = *GetParam().commands;
};

TEST_P(command_set_test, names_and_places_every_command) {
    ASSERT_EQ(set.get_command_count(), rows.size());
    EXPECT_EQ(set.get_parent(), GetParam().parent);
    EXPECT_EQ(set.get_sort_priority(), GetParam().sort_priority);
    for (const auto& row : rows) {
        EXPECT_EQ(set.get_command(row.index), row.guid) << row.name;
        // The preset text and the 99 below show that the calls replace what they are given and do
        // not merely leave or extend it.
        string8 name("untouched");
        set.get_name(row.index, name);
        EXPECT_EQ(name.str(), row.name);
        string8 description;
        EXPECT_TRUE(set.get_description(row.index, description));
        EXPECT_EQ(description.str(), row.description);
        string8 display("untouched");
        std::uint32_t flags = 99;
        EXPECT_TRUE(set.get_display(row.index, display, flags));
        EXPECT_EQ(display.str(), row.name);
        // Zero holds for the monitor command too, since its switch is off in a fresh fixture.
        EXPECT_EQ(flags, 0u) << row.name;
    }
}

TEST_P(command_set_test, an_index_beyond_the_set_has_no_identity_name_or_action) {
    const auto count = static_cast<std::uint32_t>(rows.size());
    // For the monitor set, with one command, these are 1, 2 and the largest 32-bit value. The
    // first catches a bound that is off by one.
    for (std::uint32_t index : {count, count + 1, 0xFFFFFFFFu}) {
        EXPECT_EQ(set.get_command(index), null_guid);
        string8 name("untouched");
        set.get_name(index, name);
        EXPECT_EQ(name.str(), "untouched");
        string8 description("untouched");
        EXPECT_FALSE(set.get_description(index, description));
        EXPECT_EQ(description.str(), "untouched");
        string8 display("untouched");
        std::uint32_t flags = 99;
        // Unlike get_description, get_display still answers true here: it leaves the text alone
        // but does write the flags, from 99 to 0.
        EXPECT_TRUE(set.get_display(index, display, flags));
        EXPECT_EQ(display.str(), "untouched");
        EXPECT_EQ(flags, 0u);
        set.execute(index, nullptr);
    }
    // Looked at once after the loop, so a line or a switch change from any of the three indexes
    // would show.
    EXPECT_TRUE(f.host.console.lines.empty());
    EXPECT_FALSE(f.tallies.cfg_monitor_events);
}

TEST_P(command_set_test, answers_as_a_static_command_set_only) {
    service_base* out = nullptr;
    ASSERT_TRUE(set.service_query(out, mainmenu_commands::class_guid));
    EXPECT_EQ(static_cast<mainmenu_commands*>(out), &set);
    EXPECT_FALSE(set.service_query(out, mainmenu_group::class_guid));
    EXPECT_EQ(set.service_add_ref(), 1);
    EXPECT_EQ(set.service_release(), 1);
}

// The label becomes the end of the test name, so labels must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(each_set, command_set_test, ::testing::ValuesIn(command_sets),
                         [](const auto& test) { return std::string(test.param.label); });

// Inserting into a set reports false for a GUID already there. The two groups come first, so a
// command that reuses a group's GUID fails as well.
TEST(menu_identities, are_all_distinct) {
    std::set<GUID> seen{submenu, reset_submenu};
    for (const auto* rows : {&report_cases, &reset_cases, &monitor_cases})
        for (const auto& row : *rows) EXPECT_TRUE(seen.insert(row.guid).second) << row.name;
}

// Each index runs on two separate fixtures, so the first report cannot influence the second. The
// check for lines comes first because two empty consoles would also compare equal.
TEST(report_commands, write_the_report_of_their_index) {
    for (std::uint32_t index = 0; index < 9; ++index) {
        component_fixture by_menu;
        mainmenu_commands_tallyscope(by_menu.tallies, by_menu.services).execute(index, nullptr);
        component_fixture direct;
        write_report(index, direct.tallies, direct.services);
        EXPECT_FALSE(by_menu.host.console.lines.empty()) << index;
        EXPECT_EQ(by_menu.host.console.lines, direct.host.console.lines) << index;
    }
}

TEST(report_commands, write_nothing_when_the_main_thread_check_fails) {
    component_fixture f;
    f.host.main_thread = false;
    mainmenu_commands_tallyscope commands(f.tallies, f.services);
    for (std::uint32_t index = 0; index < 9; ++index) commands.execute(index, nullptr);
    EXPECT_TRUE(f.host.console.lines.empty());
}

TEST(monitor_command, toggles_the_switch_and_shows_it_as_a_check_mark) {
    component_fixture f;
    mainmenu_commands_monitor_events command(f.tallies, f.services);
    // Starts from 99 at each call, so an answer of 0 must have been written by get_display.
    const auto flags_now = [&] {
        string8 text;
        std::uint32_t flags = 99;
        command.get_display(0, text, flags);
        return flags;
    };
    EXPECT_EQ(flags_now(), 0u);
    command.execute(0, nullptr);
    EXPECT_TRUE(f.tallies.cfg_monitor_events);
    EXPECT_EQ(flags_now(), mainmenu_commands::flag_checked);
    // Pins the number behind flag_checked, which the comparison by name alone would let change.
    EXPECT_EQ(flags_now(), 2u);
    command.execute(0, nullptr);
    EXPECT_FALSE(f.tallies.cfg_monitor_events);
    EXPECT_EQ(flags_now(), 0u);
    EXPECT_TRUE(f.host.console.lines.empty());
}

// Tried from off and from on: a command that set, cleared or flipped the switch despite the failed
// check would be caught by at least one of the two.
TEST(monitor_command, leaves_the_switch_when_the_main_thread_check_fails) {
    component_fixture f;
    f.host.main_thread = false;
    mainmenu_commands_monitor_events command(f.tallies, f.services);
    command.execute(0, nullptr);
    EXPECT_FALSE(f.tallies.cfg_monitor_events);
    f.tallies.cfg_monitor_events = true;
    command.execute(0, nullptr);
    EXPECT_TRUE(f.tallies.cfg_monitor_events);
}

// With the switch on, index 1 must still give flags 0, so the check mark depends on the index as
// well as on the switch. Executing index 1 must not turn the switch off.
TEST(monitor_command, other_indexes_show_no_check_mark_even_when_on) {
    component_fixture f;
    f.tallies.cfg_monitor_events = true;
    mainmenu_commands_monitor_events command(f.tallies, f.services);
    string8 text;
    std::uint32_t flags = 99;
    EXPECT_TRUE(command.get_display(1, text, flags));
    EXPECT_EQ(flags, 0u);
    command.execute(1, nullptr);
    EXPECT_TRUE(f.tallies.cfg_monitor_events);
}

}  // namespace
}  // namespace tallyscope::testing
