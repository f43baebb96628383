// The module's edge: where failures are contained, any failure raised inside an operation the host
// asked for ends that operation and reaches the host's failure sink, or its console when it has
// no sink, instead of unwinding into the host.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "component.h"
#include "component_fixture.h"
#include "fake_track.h"
#include "memory_stream.h"
#include "recording_sink.h"

namespace tallyscope::testing {
namespace {

// What the host sees of a component: the services of a class in the order of its list.
template <class T>
std::vector<T*> services_of(foobar2000_client& client) {
    std::vector<T*> found;
    for (auto* factory = client.get_service_list(); factory; factory = factory->get_next()) {
        if (factory->get_class_guid() != T::class_guid) continue;
        service_ptr object;
        factory->instance_create(object);
        found.insert(found.begin(), static_cast<T*>(object.get()));
    }
    return found;
}

// A fresh component, attached to a host with a failure sink and with services available; the
// platform substitute is reset around it.
struct edge_test : ::testing::Test {
    edge_test() {
        host.add(sink);
        client.services_init(true);
    }

    component_fixture platform;  // only for its reset of the substitute
    fake_host& host = platform.host;
    recording_sink sink;
    component module{true};
    foobar2000_client& client = module.attach(&host, nullptr);
};

struct contained_case {
    const char* name;
    // Takes away or breaks what the operation needs.
    std::function<void(fake_host&)> prepare;
    std::function<void(foobar2000_client&)> operation;
    const char* failure;
};

void PrintTo(const contained_case& c, std::ostream* os) { *os << c.name; }

void status_report(foobar2000_client& client) {
    services_of<mainmenu_commands>(client)[0]->execute(8, nullptr);
}

// A console that cannot take a line: the host runs out of memory printing it.
class console_out_of_memory final : public fake_service<console_receiver> {
  public:
    void print(const char*, std::size_t) override { throw std::bad_alloc(); }
};
console_out_of_memory no_memory_console;

void console_without_memory(fake_host& h) {
    h.remove_all(console_receiver::class_guid);
    h.add(no_memory_console);
}

void monitor_on(foobar2000_client& c) { services_of<mainmenu_commands>(c)[2]->execute(0, nullptr); }

class no_selection final : public bit_array {
  public:
    bool get(std::size_t) const noexcept override { return false; }
};

const contained_case contained_cases[] = {
    {"a_report_command", [](fake_host& h) { h.remove_all(playback_control::class_guid); },
     status_report, "Service not found"},
    {"the_init_hook", [](fake_host& h) { h.version.offers_extension = false; },
     [](foobar2000_client& c) { services_of<initquit>(c)[0]->on_init(); },
     "Service extension not found"},
    {"a_new_track", [](fake_host& h) { h.remove_all(titleformat_compiler::class_guid); },
     [](foobar2000_client& c) {
         fake_track track;
         services_of<play_callback_static>(c)[0]->on_playback_new_track(&track);
     },
     "Service not found"},
    {"a_restore_cut_short", [](fake_host&) {},
     [](foobar2000_client& c) {
         memory_reader stream(bytes(18, 0x41));
         abort_callback_dummy abort;
         c.set_config(stream, abort);
     },
     "Unexpected end of stream"},
    {"a_library_notification", console_without_memory,
     [](foobar2000_client& c) {
         monitor_on(c);
         fake_item_list items(2);
         services_of<library_callback>(c)[0]->on_items_added(items);
     },
     std::bad_alloc().what()},
    {"a_playlist_notification", console_without_memory,
     [](foobar2000_client& c) {
         monitor_on(c);
         no_selection none;
         services_of<playlist_callback_static>(c)[0]->on_items_selection_change(0, none, none);
     },
     std::bad_alloc().what()},
    {"a_played_item", console_without_memory,
     [](foobar2000_client& c) {
         monitor_on(c);
         fake_track track;
         services_of<playback_statistics_collector>(c)[0]->on_item_played(&track);
     },
     std::bad_alloc().what()},
};

class contained_failure : public edge_test, public ::testing::WithParamInterface<contained_case> {};

TEST_P(contained_failure, reaches_the_sink_and_not_the_host) {
    GetParam().prepare(host);
    EXPECT_NO_THROW(GetParam().operation(client));
    EXPECT_EQ(sink.failures, std::vector<std::string>{GetParam().failure});
    EXPECT_EQ(sink.references, 0);
}

INSTANTIATE_TEST_SUITE_P(each_entry_point, contained_failure, ::testing::ValuesIn(contained_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// A stream or a text that the host lends and that cannot keep what it is given says so by its
// result: nothing is raised on either side, the module stops writing into a stream that refused,
// and the host, which knows its stream is not whole, hears of no failure.
TEST_F(edge_test, a_lent_object_that_fails_is_no_failure_of_the_module) {
    memory_writer stream;
    stream.fail_after(10);
    abort_callback_dummy abort;
    EXPECT_NO_THROW(client.get_config(stream, abort));
    EXPECT_EQ(stream.content.size(), 10u);
    EXPECT_EQ(stream.writes_after_refusal, 0u);
    EXPECT_TRUE(sink.failures.empty());
}

// The usual string, lent by either side, raises nothing when it cannot keep a text: it says so
// and keeps the text it had.
TEST(lent_string, that_cannot_keep_a_text_says_so_and_keeps_its_own) {
    const std::size_t too_long = std::numeric_limits<std::size_t>::max();
    const struct {
        const char* name;
        std::function<bool(string_base&, std::size_t)> change;
        const char* kept;
    } cases[] = {
        {"set", [](string_base& s, std::size_t size) { return s.set_string("abc", size); }, "ab"},
        {"add", [](string_base& s, std::size_t size) { return s.add_string("abc", size); },
         "keptab"},
    };
    for (const auto& c : cases) {
        string8 text("kept");
        EXPECT_FALSE(c.change(text, too_long)) << c.name;
        EXPECT_EQ(text.str(), "kept") << c.name;
        EXPECT_TRUE(c.change(text, 2)) << c.name;
        EXPECT_EQ(text.str(), c.kept) << c.name;
    }
}

TEST_F(edge_test, a_contained_failure_ends_its_operation_after_what_was_done) {
    host.remove_all(playback_control::class_guid);
    status_report(client);
    // The status report asks for playback control after its first two lines.
    EXPECT_EQ(host.console.lines.front(), "======== status ========");
    EXPECT_EQ(host.console.lines.size(), 3u);
    host.console.clear();
    host.add(host.playback);
    status_report(client);
    EXPECT_EQ(host.console.lines.size(), 10u);
    EXPECT_EQ(sink.failures.size(), 1u);
}

// A playback control whose every answer raises what the test chose.
class raising_playback_control final : public fake_service<playback_control> {
  public:
    explicit raising_playback_control(std::function<void()> raise) : raise_(std::move(raise)) {}
    bool is_playing() override { return answer(); }
    bool is_paused() override { return answer(); }
    bool get_stop_after_current() override { return answer(); }

  private:
    bool answer() {
        raise_();
        return false;
    }
    std::function<void()> raise_;
};

struct raised_case {
    const char* name;
    std::function<void()> raise;
    std::string text;
    failure_origin origin;
};

void PrintTo(const raised_case& c, std::ostream* os) { *os << c.name; }

const raised_case raised_cases[] = {
    {"a_host_failure", [] { throw exception_bug_check(); }, "Bug check", failure_origin::host},
    {"a_lack_of_memory", [] { throw std::bad_alloc(); }, std::bad_alloc().what(),
     failure_origin::module},
    {"a_standard_exception", [] { throw std::logic_error("broken promise"); }, "broken promise",
     failure_origin::module},
    {"anything_else", [] { throw 42; }, "an exception of unknown type", failure_origin::module},
};

class raised_failure : public edge_test, public ::testing::WithParamInterface<raised_case> {
  protected:
    raised_failure() {
        host.remove_all(playback_control::class_guid);
        host.add(playback);
    }
    raising_playback_control playback{GetParam().raise};
};

// With its text and whose failure it was, so that the host reports it as if it had reached it.
TEST_P(raised_failure, reaches_the_sink_with_its_text_and_origin) {
    EXPECT_NO_THROW(status_report(client));
    EXPECT_EQ(sink.failures, std::vector<std::string>{GetParam().text});
    EXPECT_EQ(sink.origins, std::vector<failure_origin>{GetParam().origin});
    // The status report asks for playback control after its first two lines.
    EXPECT_EQ(host.console.lines.size(), 3u);
}

TEST_P(raised_failure, without_one_sink_is_one_console_line) {
    for (const bool several : {false, true}) {
        host.console.clear();
        host.remove_all(host_failure_sink::class_guid);
        if (several) {
            host.add(sink);
            host.duplicate(host_failure_sink::class_guid);
        }
        EXPECT_NO_THROW(status_report(client));
        ASSERT_EQ(host.console.lines.size(), 4u) << several;
        EXPECT_EQ(host.console.lines.back(), GetParam().text) << several;
    }
    EXPECT_TRUE(sink.failures.empty());
}

TEST_P(raised_failure, without_sink_or_console_is_dropped) {
    host.remove_all(host_failure_sink::class_guid);
    host.remove_all(console_receiver::class_guid);
    EXPECT_NO_THROW(status_report(client));
    EXPECT_TRUE(sink.failures.empty());
    EXPECT_TRUE(host.console.lines.empty());
}

TEST_P(raised_failure, with_a_console_that_fails_too_is_dropped) {
    host.remove_all(host_failure_sink::class_guid);
    console_without_memory(host);
    EXPECT_NO_THROW(status_report(client));
    EXPECT_TRUE(sink.failures.empty());
}

INSTANTIATE_TEST_SUITE_P(each_kind, raised_failure, ::testing::ValuesIn(raised_cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(edge_test, the_edge_forwards_what_cannot_fail) {
    auto commands = services_of<mainmenu_commands>(client);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[2]->get_command_count(), 1u);
    commands[2]->execute(0, nullptr);
    std::uint32_t flags = 0;
    string8 name;
    EXPECT_TRUE(commands[2]->get_display(0, name, flags));
    EXPECT_EQ(name.str(), "Monitor events");
    EXPECT_EQ(flags, std::uint32_t{mainmenu_commands::flag_checked});
    EXPECT_EQ(commands[1]->get_command(4), module.reset_commands.get_command(4));
    EXPECT_EQ(commands[0]->get_parent(), module.report_commands.get_parent());
    auto play = services_of<play_callback_static>(client)[0];
    EXPECT_EQ(play->get_flags(), module.play_callback.get_flags());
    play->on_playback_seek(3.0);
    EXPECT_EQ(module.tallies.cfg_seek.get(), 1u);
}

// A component that lets failures travel, on a host without playback control.
struct uncontained_edge : ::testing::Test {
    uncontained_edge() {
        host.add(sink);
        host.remove_all(playback_control::class_guid);
        client.services_init(true);
    }

    component_fixture platform;
    fake_host& host = platform.host;
    recording_sink sink;
    component module{false};
    foobar2000_client& client = module.attach(&host, nullptr);
};

TEST_F(uncontained_edge, lets_the_failure_travel_back_to_the_host) {
    EXPECT_THROW(status_report(client), exception_service_not_found);
    EXPECT_TRUE(sink.failures.empty());
}

TEST_F(uncontained_edge, lets_a_lack_of_memory_travel_back_too) {
    raising_playback_control playback([] { throw std::bad_alloc(); });
    host.add(playback);
    EXPECT_THROW(status_report(client), std::bad_alloc);
    EXPECT_TRUE(sink.failures.empty());
}

}  // namespace
}  // namespace tallyscope::testing
