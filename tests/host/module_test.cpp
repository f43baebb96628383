#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "componentversion.h"
#include "entry.h"
#include "fake_host.h"
#include "mainmenu.h"
#include "module_loader.h"
#include "recording_sink.h"

namespace tallyscope::testing {
namespace {

// Written by the build: where foo_tallyscope.dll is.
const std::string module_path = TALLYSCOPE_MODULE_PATH;

struct loaded_module {
    module_file file{module_path};
    foobar2000_client* client = nullptr;

    explicit loaded_module(fake_host& host) {
        if (!file.loaded()) return;
        auto* entry = reinterpret_cast<foobar2000_get_interface_t>(
            file.symbol(foobar2000_get_interface_name));
        if (entry) client = entry(&host, nullptr);
    }
};

std::string file_name_of(foobar2000_client& client) {
    for (auto* f = client.get_service_list(); f; f = f->get_next()) {
        if (f->get_class_guid() != componentversion::class_guid) continue;
        service_ptr out;
        f->instance_create(out);
        string8 name;
        static_cast<componentversion*>(out.get())->get_file_name(name);
        return name.str();
    }
    return "(no componentversion)";
}

TEST(module, loads_by_file_name_and_hands_out_its_entry_table) {
    fake_host host;
    loaded_module module(host);
    ASSERT_TRUE(module.file.loaded()) << module_path;
    ASSERT_NE(module.client, nullptr);
    EXPECT_EQ(module.client->get_version(), 76u);
    std::size_t services = 0;
    for (auto* f = module.client->get_service_list(); f; f = f->get_next()) ++services;
    EXPECT_EQ(services, 12u);
}

TEST(module, unloads_completely_and_a_reload_starts_from_fresh_state) {
    fake_host host;
    {
        loaded_module module(host);
        ASSERT_NE(module.client, nullptr);
        module.client->set_library_path(module_path.c_str(), "foo_tallyscope");
        EXPECT_EQ(file_name_of(*module.client), "foo_tallyscope");
        module.file.unload();
        EXPECT_FALSE(module.file.still_mapped());
    }
    loaded_module again(host);
    ASSERT_NE(again.client, nullptr);
    EXPECT_EQ(file_name_of(*again.client), "");
}

// Where host and module share one runtime, a host failure travels back to the host as the host's
// exception. On Windows each has its own unwinder, so the module contains the failure at its edge
// and hands its text to the host's failure sink instead.
TEST(module, its_host_failures_reach_the_host) {
    fake_host host;
    recording_sink sink;
    host.add(sink);
    host.remove_all(playback_control::class_guid);
    loaded_module module(host);
    ASSERT_NE(module.client, nullptr);
    module.client->services_init(true);
    for (auto* f = module.client->get_service_list(); f; f = f->get_next()) {
        if (f->get_class_guid() != mainmenu_commands::class_guid) continue;
        service_ptr out;
        f->instance_create(out);
        auto* commands = static_cast<mainmenu_commands*>(out.get());
        if (commands->get_command_count() != 9) continue;
        // The status report asks playback control, which this host does not offer.
        std::vector<std::string> thrown;
        try {
            commands->execute(8, nullptr);
        } catch (const host_exception& e) {
            thrown.emplace_back(e.what());
        }
        const std::vector<std::string> failure{"Service not found"};
#if defined(_WIN32) || defined(TALLYSCOPE_CONTAIN_FAILURES)
        EXPECT_EQ(sink.failures, failure);
        EXPECT_TRUE(thrown.empty());
#else
        EXPECT_EQ(thrown, failure);
        EXPECT_TRUE(sink.failures.empty());
#endif
        return;
    }
    ADD_FAILURE() << "no report command set";
}

}  // namespace
}  // namespace tallyscope::testing
