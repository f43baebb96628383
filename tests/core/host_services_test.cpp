// What the component asks of the host, and how each lookup fails.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "case_name.h"
#include "component_fixture.h"
#include "memory_stream.h"

namespace tallyscope::testing {
namespace {

// `break_host` damages a complete fake host, `operation` then makes the one lookup that depends on
// the damaged part, and `message` is the text the exception must carry.
struct lookup_failure {
    const char* name;
    std::function<void(fake_host&)> break_host;
    std::function<void(const host_services&)> operation;
    const char* message;
};

void PrintTo(const lookup_failure& row, std::ostream* os) { *os << row.name; }

// A lookup needs exactly one matching service: none and two fail with different messages.
// `version_text` can fail in two ways, because the service may be absent or may be present without
// its extension. The last row removes a single configuration object and leaves the others
// registered.
const lookup_failure failures[] = {
    {"playback_control_missing", [](fake_host& h) { h.remove_all(playback_control::class_guid); },
     [](const host_services& s) { s.is_playing(); }, "Service not found"},
    {"playback_control_duplicated", [](fake_host& h) { h.duplicate(playback_control::class_guid); },
     [](const host_services& s) { s.is_paused(); }, "Service duplicated"},
    {"playlist_manager_missing", [](fake_host& h) { h.remove_all(playlist_manager::class_guid); },
     [](const host_services& s) { s.playback_order(); }, "Service not found"},
    {"version_information_missing",
     [](fake_host& h) { h.remove_all(core_version_info::class_guid); },
     [](const host_services& s) { s.version_text(); }, "Service not found"},
    {"version_extension_missing", [](fake_host& h) { h.version.offers_extension = false; },
     [](const host_services& s) { s.version_text(); }, "Service extension not found"},
    {"host_setting_missing",
     [](fake_host& h) { h.remove(config_object::class_guid, h.always_on_top); },
     [](const host_services& s) { s.host_setting(always_on_top_guid); }, "Service not found"},
};

class failing_lookup : public ::testing::TestWithParam<lookup_failure> {};

TEST_P(failing_lookup, raises_the_hosts_error_and_releases_what_it_took) {
    const auto& c = GetParam();
    component_fixture f;
    c.break_host(f.host);
    // A try block is used instead of `EXPECT_THROW` because the message is compared as well. An
    // exception of another type passes the handler and GoogleTest reports it as a failure.
    try {
        c.operation(f.services);
        // This does not end the test, so the reference counts below are still checked.
        ADD_FAILURE() << "the lookup succeeded";
    } catch (const host_exception& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
    // The counts must be zero after a failure too. The row without the extension matters most
    // here, since the version service itself is still registered and can be taken before the query
    // fails.
    EXPECT_EQ(f.host.playback.references, 0);
    EXPECT_EQ(f.host.version.references, 0);
}

INSTANTIATE_TEST_SUITE_P(cases, failing_lookup, ::testing::ValuesIn(failures), case_name{});

// `is_playing` is expected to be false while `paused` is true, so the two answers must come from
// separate host values and not be derived from each other.
TEST(host_services, answers_with_the_hosts_values) {
    component_fixture f;
    f.host.version.version_text = "1.1.11 beta";
    f.host.profile_path = "C:\\Users\\a\\profile";
    f.host.portable = true;
    f.host.playback.paused = true;
    f.host.playback.stop_after_current = true;
    f.host.playlists.order = 4;
    EXPECT_EQ(f.services.version_text(), "1.1.11 beta");
    EXPECT_EQ(f.services.profile_path(), "C:\\Users\\a\\profile");
    EXPECT_TRUE(f.services.is_portable_mode());
    EXPECT_FALSE(f.services.is_playing());
    EXPECT_TRUE(f.services.is_paused());
    EXPECT_TRUE(f.services.stop_after_current());
    EXPECT_EQ(f.services.playback_order(), 4u);
}

// There are two ways to be without services, switched off or never given a host API, and both must
// answer true.
TEST(host_services, the_main_thread_check_is_true_whenever_services_are_not_available) {
    component_fixture f;
    f.host.main_thread = false;
    EXPECT_FALSE(f.services.is_main_thread());
    f.services.set_available(false);
    // Read after the first real question, so the later comparison measures only the call made
    // while services are off.
    const int asked = f.host.main_thread_queries;
    EXPECT_TRUE(f.services.is_main_thread());
    EXPECT_EQ(f.host.main_thread_queries, asked) << "the host is not asked";
    host_services without_api;
    // Marking the object available is not enough: it was built without an API, so there is still
    // no host to ask.
    without_api.set_available(true);
    EXPECT_TRUE(without_api.is_main_thread());
}

// The line of 5000 characters must arrive whole at both receivers, neither cut nor split. The two
// later lines must appear nowhere.
TEST(host_services, console_lines_reach_every_receiver_only_while_services_are_available) {
    component_fixture f;
    fake_console second;
    f.host.add(second);
    f.services.console_print(std::string(5000, 'x'));
    f.services.set_available(false);
    f.services.console_print("dropped");
    // A default-constructed object has no host behind it, and printing through it must simply do
    // nothing.
    host_services{}.console_print("dropped too");
    EXPECT_EQ(f.host.console.lines, std::vector<std::string>{std::string(5000, 'x')});
    EXPECT_EQ(second.lines, f.host.console.lines);
    EXPECT_EQ(f.host.console.references, 0);
}

// `written` is the stored content of the setting, and `default_value` is what the caller passes as
// its fallback.
struct setting_case {
    const char* name;
    bytes written;
    bool default_value;
    bool expected;
};

void PrintTo(const setting_case& row, std::ostream* os) { *os << row.name; }

// Only content of exactly one byte counts; none or two give the default. The row {1, 1} with
// default false tells this apart from reading the first byte, which would give true.
const setting_case setting_cases[] = {
    {"byte_1_is_true", {1}, false, true},
    {"byte_0_is_false", {0}, true, false},
    {"any_nonzero_byte_is_true", {2}, false, true},
    {"no_byte_gives_the_default_false", {}, false, false},
    {"no_byte_gives_the_default_true", {}, true, true},
    {"two_bytes_give_the_default", {1, 1}, false, false},
};

class host_setting : public ::testing::TestWithParam<setting_case> {};

TEST_P(host_setting, reads_one_byte_of_the_object_with_that_guid) {
    const auto& c = GetParam();
    component_fixture f;
    f.host.playback_follows_cursor.bytes = c.written;
    // The other setting holds the opposite of the expected value, so a lookup that ignored the
    // GUID and took the wrong object would be noticed.
    f.host.always_on_top.set(!c.expected);
    EXPECT_EQ(f.services.host_setting(playback_follows_cursor_guid, c.default_value), c.expected);
    EXPECT_EQ(f.host.playback_follows_cursor.references, 0);
}

INSTANTIATE_TEST_SUITE_P(cases, host_setting, ::testing::ValuesIn(setting_cases), case_name{});

// `compile_script` tries the given text first and "%filename%" second, and throws when both are
// rejected.
TEST(compile_script, falls_back_to_the_file_name_then_raises_bug_check) {
    fake_titleformat_compiler compiler;
    {
        // The inner block destroys the script at its end, which the check for zero live scripts
        // further down relies on.
        auto script = host_services::compile_script(compiler, "%rating%");
        EXPECT_EQ(dynamic_cast<fake_script&>(*script).text(), "%rating%");
    }
    compiler.rejected = {"%rating%"};
    {
        auto script = host_services::compile_script(compiler, "%rating%");
        EXPECT_EQ(dynamic_cast<fake_script&>(*script).text(), "%filename%");
    }
    compiler.rejected.insert("%filename%");
    EXPECT_THROW(host_services::compile_script(compiler, "%rating%"), exception_bug_check);
    EXPECT_EQ(compiler.live_scripts, 0);
    // The attempts add up to five: one for the accepted script, two when the fallback is used, and
    // two when both are rejected. The fallback is thus not compiled unless it is needed.
    EXPECT_EQ(compiler.compiled, (std::vector<std::string>{"%rating%", "%rating%", "%filename%",
                                                           "%rating%", "%filename%"}));
}

}  // namespace
}  // namespace tallyscope::testing
