// The bytes a first start saves, against a fixture kept beside this test: every variable's GUID,
// type, default and place in the stream, the stamps of a first start and the version record.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "component.h"
#include "component_fixture.h"
#include "memory_stream.h"
#include "regression_input.h"

namespace tallyscope::reliability {
std::span<const regression_input> first_start_fixture();
}

namespace tallyscope::testing {
namespace {

#if !defined(_WIN32)

// A first start on an empty profile: no restore, the init and quit hooks, then the save, with the
// clock at 2011-03-07 14:05:09 UTC and the host reporting version 1.1.2.
bytes first_start_save() {
    component_fixture platform;
    platform_control::set_utc_clock({2011, 3, 1, 7, 14, 5, 9, 0});
    platform.host.version.version_text = "1.1.2";
    component module;
    foobar2000_client& client = module.attach(&platform.host, nullptr);
    client.set_library_path("/profile/components/foo_tallyscope.dll", "foo_tallyscope");
    client.services_init(true);
    module.edge_init_quit.on_init();
    module.edge_init_quit.on_quit();
    memory_writer saved;
    abort_callback_dummy abort;
    client.get_config(saved, abort);
    client.services_init(false);
    return saved.content;
}

TEST(first_start, saves_the_fixture_byte_for_byte) {
    const auto fixture = reliability::first_start_fixture();
    ASSERT_EQ(fixture.size(), 1u);
    const bytes expected(fixture[0].bytes.begin(), fixture[0].bytes.end());
    const bytes saved = first_start_save();
    ASSERT_EQ(saved.size(), expected.size());
    for (std::size_t at = 0; at < saved.size(); ++at)
        ASSERT_EQ(saved[at], expected[at]) << "first difference at byte " << at;
}

#else

TEST(first_start, saves_the_fixture_byte_for_byte) {
    GTEST_SKIP() << "the system's own clock cannot be set for the stamps";
}

#endif

}  // namespace
}  // namespace tallyscope::testing
