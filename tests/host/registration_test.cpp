/*
 * Attaches the component in-process to a fake host and checks what that host can see of it: the
 * entry table, the service list, the configuration stream, the about text and the installation
 * check. The fixture calls attach once, and each test then drives the module through the returned
 * client or looks at the component's members directly. Expected GUIDs, the registration order and
 * the menu texts are written out here instead of being derived from the module, so a mistake in
 * the shared headers cannot cancel itself out. Tests that need the host's services call
 * services_init(true) first, and those that need a path call set_library_path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "component.h"
#include "config_object.h"
#include "console.h"
#include "core_version_info.h"
#include "fake_host.h"
#include "memory_stream.h"
#include "persisted_values.h"
#include "playback_control.h"
#include "playlist_manager.h"

namespace tallyscope::testing {
namespace {

// Member order matters: client is initialised by calling attach on module with the host's address,
// so both must already exist. Destruction runs the other way round, which keeps the host alive
// until the component is gone.
struct registration_test : ::testing::Test {
    fake_host host;
    component module;
    foobar2000_client& client = module.attach(&host, &host);
};

// Nothing is called between attach and these checks, so they hold for a host that asks for the
// version before it has passed a path or switched the services on.
TEST_F(registration_test, the_entry_table_answers_before_the_library_path_is_known) {
    EXPECT_EQ(client.get_version(), 76u);
    EXPECT_FALSE(client.is_debug());
    EXPECT_EQ(&client, &module.client());
    EXPECT_EQ(module.services.api(), &host);
}

TEST_F(registration_test, services_init_switches_the_host_services_on_and_off) {
    EXPECT_FALSE(module.services.available());
    client.services_init(true);
    EXPECT_TRUE(module.services.available());
    client.services_init(false);
    EXPECT_FALSE(module.services.available());
}

// Both strings are overwritten after the call, so a component that had kept the caller's pointers
// would no longer give the old name, and its validator would no longer find the old path.
TEST_F(registration_test, set_library_path_copies_path_and_name) {
    std::string path = "C:\\players\\components\\foo_tallyscope.dll";
    std::string name = "foo_tallyscope";
    client.set_library_path(path.c_str(), name.c_str());
    path.assign("overwritten");
    name.assign("overwritten");
    string8 file_name;
    module.version.get_file_name(file_name);
    EXPECT_EQ(file_name.str(), "foo_tallyscope");
    EXPECT_TRUE(module.validator.is_installed_correctly());
}

// The reference store gets values that no reset produces, so a variable that set_config skipped
// would differ from it by name. Saving again then compares the raw bytes, which also covers the
// order and framing that read_all does not look at.
TEST_F(registration_test, set_config_restores_and_get_config_saves_the_store) {
    store reference;
    fill_all(reference);
    memory_writer saved;
    abort_callback_dummy abort;
    config_io(reference).save(saved, abort);

    memory_reader stream(saved.content);
    client.set_config(stream, abort);
    EXPECT_EQ(read_all(module.tallies), read_all(reference));

    memory_writer again;
    client.get_config(again, abort);
    EXPECT_EQ(again.content, saved.content);
}

// The pointer is borrowed from the component passed to registration_order and must not be used
// after that component is destroyed.
struct registered_service {
    GUID class_guid;
    service_base* object;
};

// The services in the order they are registered, with their class GUIDs written out: every one
// the host gets is the object behind the module's edge.
std::vector<registered_service> registration_order(component& c) {
    // The menu command GUID occurs three times and the popup group GUID twice, so a GUID
    // comparison alone would miss two of these being swapped. The object address tells them apart.
    return {
        {"{10BB3EBD-DDF7-4975-A3CC-23084829453E}"_guid, &c.edge_version},
        {"{0639283E-3004-4E5C-B1B3-6DFF08A79284}"_guid, &c.edge_validator},
        {"{113773C4-B387-4B48-8BDF-AB58BC6CE538}"_guid, &c.edge_init_quit},
        {"{35077B8C-6E70-47BA-B9DD-D51500E12F2E}"_guid, &c.edge_report_commands},
        {"{21656AB9-0255-4F8C-8FB9-1A7748BCE93A}"_guid, &c.edge_submenu},
        {"{35077B8C-6E70-47BA-B9DD-D51500E12F2E}"_guid, &c.edge_reset_commands},
        {"{21656AB9-0255-4F8C-8FB9-1A7748BCE93A}"_guid, &c.edge_reset_submenu},
        {"{35077B8C-6E70-47BA-B9DD-D51500E12F2E}"_guid, &c.edge_monitor_command},
        {"{8E4EED7A-C6B8-49C7-99FE-97E04AAA63A8}"_guid, &c.edge_play_callback},
        {"{242D9341-211A-4637-A69F-F6684B52F9D6}"_guid, &c.edge_playlist_callback},
        {"{97215C5E-7228-4237-B52C-A2B5504EF726}"_guid, &c.edge_statistics_collector},
        {"{9A08B50F-E8C6-40C0-88C3-7530CF2C3115}"_guid, &c.edge_library_callback},
    };
}

// The vector holds borrowed pointers in list order, and the walk ends at the first null from
// get_next. An empty list gives an empty vector.
std::vector<service_factory_base*> service_list(foobar2000_client& client) {
    std::vector<service_factory_base*> list;
    for (auto* f = client.get_service_list(); f; f = f->get_next()) list.push_back(f);
    return list;
}

TEST_F(registration_test, the_service_list_runs_from_the_last_registration_to_the_first) {
    const auto expected = registration_order(module);
    const auto list = service_list(client);
    // This has to stop the test on a mismatch, because a list longer than the expected one would
    // make the reversed index below wrap around.
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        // With 12 services, list entry 0 is compared with expected[11], the library callback, and
        // entry 11 with expected[0], the version service.
        const auto& want = expected[expected.size() - 1 - i];
        EXPECT_EQ(list[i]->get_class_guid(), want.class_guid) << i;
        service_ptr out;
        list[i]->instance_create(out);
        EXPECT_EQ(out.get(), want.object) << i;
    }
}

// The host's interfaces and objects that the module asks for, written out: the module and the
// stand-in take them from the same contract, so only this catches a mistyped one.
struct contract_guid {
    // Also becomes the last part of the test's name, so it must be unique in the table and consist
    // of letters, digits and underscores.
    const char* name;
    GUID in_contract;
    GUID written;
};

// Without this, GoogleTest would print the parameter as raw bytes, pointer value included.
void PrintTo(const contract_guid& c, std::ostream* os) { *os << c.name; }

// clang-format off
const contract_guid host_guids[] = {
    {"console_receiver", console_receiver::class_guid, "{90DF5270-65BB-4DBA-BAF5-86BE9E59DC20}"_guid},
    {"core_version_info", core_version_info::class_guid, "{0C36A649-9EA0-4F48-B229-0CB2AA9AB6F4}"_guid},
    {"core_version_info_v2", core_version_info_v2::class_guid, "{273704D7-99BA-4B58-A060-82AB01B49225}"_guid},
    {"config_object", config_object::class_guid, "{340099D1-7BEC-4AC6-92A4-77FF01507891}"_guid},
    {"cursor_follows_playback", host_settings::cursor_follows_playback, "{58D3E2D6-DD6D-48DD-98EB-4EABF0ACFEB8}"_guid},
    {"playback_follows_cursor", host_settings::playback_follows_cursor, "{5497FAA9-690C-4FB4-8BC0-678CEBCBBDC4}"_guid},
    {"always_on_top", host_settings::always_on_top, "{2DF7194D-86FC-4312-98DA-E820DA3E710D}"_guid},
    {"playback_control", playback_control::class_guid, "{BF803668-2977-4C71-B9AB-5C77C338C970}"_guid},
    {"playlist_manager", playlist_manager::class_guid, "{D8D51855-D79D-49B8-97A8-065785FA2426}"_guid},
    {"titleformat_compiler", titleformat_compiler::class_guid, "{3F7674AB-044C-4796-8801-6C443C244D88}"_guid},
    {"mainmenu_group_popup", mainmenu_group_popup::class_guid, "{2E673A2E-A4EE-419C-94C8-9C838660414C}"_guid},
    {"help_menu", mainmenu_groups::help, "{25DC3DB7-996A-4F48-AF53-712032EFA04F}"_guid},
};
// clang-format on

class host_guid : public ::testing::TestWithParam<contract_guid> {};

TEST_P(host_guid, is_the_one_written_out) { EXPECT_EQ(GetParam().in_contract, GetParam().written); }

INSTANTIATE_TEST_SUITE_P(each_interface, host_guid, ::testing::ValuesIn(host_guids),
                         [](const auto& test) { return std::string(test.param.name); });

// A static service does not count its references: both calls return 1, so a host that releases a
// service can't destroy it. The query must hand back the very object that the factory gave out,
// and must refuse an interface that the module asks the host for but does not offer itself.
TEST_F(registration_test, every_service_is_static_and_answers_its_own_interface) {
    for (auto* factory : service_list(client)) {
        service_ptr object;
        factory->instance_create(object);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->service_add_ref(), 1);
        EXPECT_EQ(object->service_release(), 1);
        service_base* out = nullptr;
        EXPECT_TRUE(object->service_query(out, factory->get_class_guid()));
        EXPECT_EQ(out, object.get());
        EXPECT_FALSE(object->service_query(out, console_receiver::class_guid));
    }
}

TEST_F(registration_test, the_popup_groups_answer_both_group_interfaces_and_start_neither) {
    // The casts give the braced list one element type. Inner groups and their edge objects are
    // both listed, because the host talks to the edge and an answer that differed there would go
    // unnoticed otherwise.
    for (service_base* group : {static_cast<service_base*>(&module.submenu),
                                static_cast<service_base*>(&module.edge_submenu),
                                static_cast<service_base*>(&module.reset_submenu),
                                static_cast<service_base*>(&module.edge_reset_submenu)}) {
        EXPECT_TRUE(service_query_t<mainmenu_group_popup>(group));
        EXPECT_TRUE(service_query_t<mainmenu_group>(group));
    }
    // The counterpart: the start and quit hooks answer their own interface but neither group
    // interface, so a query that said yes to everything would fail here.
    for (service_base* hooks : {static_cast<service_base*>(&module.init_quit),
                                static_cast<service_base*>(&module.edge_init_quit)}) {
        EXPECT_FALSE(service_query_t<mainmenu_group>(hooks));
        EXPECT_FALSE(service_query_t<mainmenu_group_popup>(hooks));
        EXPECT_TRUE(service_query_t<initquit>(hooks));
    }
}

// What the host gets from the list for a class, in list order.
template <class T>
std::vector<T*> services_of(foobar2000_client& client) {
    std::vector<T*> found;
    for (auto* factory : service_list(client)) {
        if (factory->get_class_guid() != T::class_guid) continue;
        service_ptr object;
        factory->instance_create(object);
        // The cast relies on the class GUID checked above. The raw pointer stays usable after the
        // service_ptr goes out of scope because the services are static and releasing one does not
        // destroy it.
        found.push_back(static_cast<T*>(object.get()));
    }
    return found;
}

// Turns monitoring on through the menu service and then sends a seek to the playback callback. The
// callback can print the event only if it reads the same switch that the menu command wrote.
TEST_F(registration_test, the_services_share_one_store) {
    client.services_init(true);
    mainmenu_commands* monitor = nullptr;
    // Several command sets share one class GUID, so the monitor set is picked by its single
    // command. A second set with one command would make this choice ambiguous.
    for (auto* commands : services_of<mainmenu_commands>(client))
        if (commands->get_command_count() == 1) monitor = commands;
    ASSERT_NE(monitor, nullptr);
    const auto play = services_of<play_callback_static>(client);
    ASSERT_EQ(play.size(), 1u);

    // The order matters: the switch has to be on before the seek arrives, or the seek would leave
    // no console line. The comparison with exactly one line also shows that switching monitoring
    // on prints nothing there.
    monitor->execute(0, nullptr);
    play[0]->on_playback_seek(12.0);
    EXPECT_TRUE(module.tallies.cfg_monitor_events);
    EXPECT_EQ(module.tallies.cfg_seek.get(), 1u);
    EXPECT_EQ(host.console.lines, std::vector<std::string>{"playback: on_playback_seek"});
}

TEST_F(registration_test, names_itself_tallyscope_1_2) {
    string8 text;
    module.version.get_component_name(text);
    EXPECT_EQ(text.str(), "Tallyscope");
    module.version.get_component_version(text);
    EXPECT_EQ(text.str(), "1.2");
    // The text still holds "1.2" from the call before, so an empty result shows that get_file_name
    // overwrites its argument even when no library path has been set.
    module.version.get_file_name(text);
    EXPECT_EQ(text.str(), "");
}

// Keeps empty lines: "a\n\nb" gives "a", "" and "b", a trailing line feed adds an empty last line,
// and an empty text gives one empty line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find('\n', start);
        // On the last line end is npos, so the length is far too large and substr cuts it to what
        // remains.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

// "Build: Feb  4 2012 03:33:43": the compiler's date and time, the day padded with a space.
bool is_build_line(std::string_view line) {
    constexpr std::string_view prefix = "Build: ";
    // 'M' a month, 'D' a digit or space, '9' a digit, anything else itself.
    constexpr std::string_view form = "M DD 9999 99:99:99";
    constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!line.starts_with(prefix)) return false;
    line.remove_prefix(prefix.size());
    // The form is 18 characters long, but its 'M' stands for three, so the stamp must have 20.
    // Checking this first keeps the indexing below inside the line.
    if (line.size() != form.size() + 2) return false;
    if (std::find(months.begin(), months.end(), line.substr(0, 3)) == months.end()) return false;
    // With the month gone, 17 characters are left and they match form[1] to form[17], hence line[i
    // - 1] in the loop.
    line.remove_prefix(3);
    for (std::size_t i = 1; i < form.size(); ++i) {
        // isdigit is undefined for negative values other than EOF, which a plain char above 127
        // can be.
        const auto c = static_cast<unsigned char>(line[i - 1]);
        const bool digit = std::isdigit(c) != 0;
        // This checks the shape and not the range: the day may be " 4" or "31", but 99 would pass
        // as well.
        const bool ok = form[i] == '9' ? digit : form[i] == 'D' ? digit || c == ' ' : c == form[i];
        if (!ok) return false;
    }
    return true;
}

// The rejected lines fail at different steps: a day without padding leaves 19 characters, "Fev" is
// no month, a time without seconds leaves 17 characters, and the last one lacks the colon of the
// prefix.
TEST(build_line, has_the_form_of_the_compiler_date_and_time) {
    EXPECT_TRUE(is_build_line("Build: Feb  4 2012 03:33:43"));
    EXPECT_TRUE(is_build_line("Build: Dec 31 1999 23:59:59"));
    EXPECT_FALSE(is_build_line("Build: Feb 4 2012 03:33:43"));
    EXPECT_FALSE(is_build_line("Build: Fev  4 2012 03:33:43"));
    EXPECT_FALSE(is_build_line("Build: Feb  4 2012 03:33"));
    EXPECT_FALSE(is_build_line("Build Feb  4 2012 03:33:43"));
}

// The commands come in menu order: nine reports, five resets in their submenu, then the monitor
// switch. Renaming, adding or moving a command changes this list and the byte count below.
TEST_F(registration_test, the_about_text_lists_the_build_and_every_menu_command) {
    string8 about;
    module.version.get_about_message(about);
    const std::vector<std::string> expected{
        "Tallyscope v1.2",
        "",
        "(build line)",
        "",
        "Mainmenu commands:",
        "Menu | Help | Tallyscope to console | Session times",
        "Menu | Help | Tallyscope to console | Total times",
        "Menu | Help | Tallyscope to console | Session events",
        "Menu | Help | Tallyscope to console | Total events",
        "Menu | Help | Tallyscope to console | Session averages",
        "Menu | Help | Tallyscope to console | Total averages",
        "Menu | Help | Tallyscope to console | Session codecs",
        "Menu | Help | Tallyscope to console | Total codecs",
        "Menu | Help | Tallyscope to console | Status",
        "Menu | Help | Tallyscope to console | Reset | Reset total times",
        "Menu | Help | Tallyscope to console | Reset | Reset total events",
        "Menu | Help | Tallyscope to console | Reset | Reset total averages",
        "Menu | Help | Tallyscope to console | Reset | Reset total codecs",
        "Menu | Help | Tallyscope to console | Reset | Complete reset",
        "Menu | Help | Tallyscope to console | Monitor events (ON/OFF)",
    };
    auto lines = split_lines(about.str());
    ASSERT_EQ(lines.size(), 20u);
    // The stamp differs from build to build, so it is checked by its form and then replaced with
    // the placeholder, which lets the whole list be compared at once.
    EXPECT_TRUE(is_build_line(lines[2])) << lines[2];
    lines[2] = expected[2];
    EXPECT_EQ(lines, expected);
    // Twenty lines joined by 19 line feeds with a 20-character stamp: always 911 bytes.
    EXPECT_EQ(about.str().size(), 911u);
    EXPECT_NE(about.str().back(), '\n');
}

struct validator_case {
    const char* path;
    bool valid;
};

void PrintTo(const validator_case& c, std::ostream* os) { *os << '"' << c.path << '"'; }

// The name part begins after the last backslash, slash, bar or colon, and it must equal the file
// name exactly. A directory of that name does not help, and a different case, a trailing space, a
// further extension or a missing last letter fails.
const validator_case validator_cases[] = {
    {"C:\\Program Files\\host\\components\\foo_tallyscope.dll", true},
    {"/opt/host/components/foo_tallyscope.dll", true},
    {"foo_tallyscope.dll", true},
    {"C:\\x\\foo_tallyscope.dll", true},
    {"a|foo_tallyscope.dll", true},
    {"c:foo_tallyscope.dll", true},
    {"archive.zip|foo_tallyscope.dll", true},
    {"C:/Program Files/host/components/foo_tallyscope.dll", true},
    {"C:\\x/foo_tallyscope.dll", true},
    {"\\\\server\\share\\host\\components\\foo_tallyscope.dll", true},
    {"\\\\?\\C:\\host\\components\\foo_tallyscope.dll", true},
    {"\\\\server\\share\\foo_tallyscope.dll\\foo_tallyscope.dl", false},
    {"\\\\?\\C:\\host\\components\\foo_tallyscope.DLL", false},
    {"C:/x/foo_tallyscope.dll/", false},
    {"C:\\x\\Foo_Tallyscope.dll", false},
    {"C:\\x\\foo_tallyscope.dll.bak", false},
    {"C:\\x\\foo_tallyscope.dll ", false},
    {"C:\\foo_tallyscope.dll\\other.dll", false},
    {"C:\\x\\", false},
    {"", false},
};

class validator_test : public ::testing::TestWithParam<validator_case> {};

// The name passed along is the same correct one in every case, so the verdict can depend on the
// path alone.
TEST_P(validator_test, checks_the_file_name_part_byte_for_byte) {
    component module;
    module.client().set_library_path(GetParam().path, "foo_tallyscope");
    EXPECT_EQ(module.validator.is_installed_correctly(), GetParam().valid);
}

// Named by index, from 0 to 19, because paths contain characters that a GoogleTest name may not
// have.
INSTANTIATE_TEST_SUITE_P(paths, validator_test, ::testing::ValuesIn(validator_cases),
                         [](const auto& test) { return std::to_string(test.index); });

// A path that was never set gives the same answer as the empty path in the table above.
TEST(validator, fails_before_the_library_path_is_known) {
    component module;
    EXPECT_FALSE(module.validator.is_installed_correctly());
}

}  // namespace
}  // namespace tallyscope::testing
