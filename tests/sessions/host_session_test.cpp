// The stand-in host with the built module, in the test's own process: the stored configuration
// it writes, a save that fails, a damaged store, and files that are not proper modules.

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "../support/recorded_output.h"
#include "host_session.h"
#include "memory_stream.h"
#include "script_runner.h"
#include "test_folder.h"

namespace tallyscope::standin {
namespace {

namespace fs = std::filesystem;

using testing::recorded_output;

byte_vector read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return byte_vector((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Record sizes by payload size, read as GUID, 4-byte little-endian size and payload.
std::map<std::uint32_t, int> payload_sizes(const byte_vector& stored, std::size_t& records) {
    std::map<std::uint32_t, int> sizes;
    records = 0;
    std::size_t at = 0;
    while (at + 20 <= stored.size()) {
        const std::uint32_t size =
            std::uint32_t{stored[at + 16]} | std::uint32_t{stored[at + 17]} << 8 |
            std::uint32_t{stored[at + 18]} << 16 | std::uint32_t{stored[at + 19]} << 24;
        ++sizes[size];
        ++records;
        at += 20 + size;
    }
    EXPECT_EQ(at, stored.size());
    return sizes;
}

class host_session_test : public ::testing::Test {
  protected:
    void SetUp() override {
        options_.module_file = TALLYSCOPE_MODULE_FILE;
        options_.profile_folder = folder_ / "profile";
        options_.profile_path = "profile";
        options_.version_text = "1.2";
    }

    // Built as the host builds it, so that its text is the host's on Windows too.
    fs::path store_file() const {
        return folder_ / "profile" / "configuration" / "foo_tallyscope.dll.cfg";
    }

    const testing::test_folder test_folder_;
    const fs::path& folder_ = test_folder_.path();
    host_options options_;
    recorded_output output_;
};

TEST_F(host_session_test, a_fresh_start_and_quit_store_the_116_records) {
    {
        host_session session_host(options_, output_);
        session_host.start();
        session_host.quit();
        EXPECT_FALSE(session_host.save_failed());
    }
    const byte_vector stored = read_file(store_file());
    // 2773 bytes, and the two version texts of three bytes each.
    EXPECT_EQ(stored.size(), 2773u + 3 + 3);
    std::size_t records = 0;
    const auto sizes = payload_sizes(stored, records);
    EXPECT_EQ(records, 116u);
    EXPECT_EQ(sizes, (std::map<std::uint32_t, int>{{1, 1}, {3, 2}, {4, 113}}));
}

TEST_F(host_session_test, a_failing_save_leaves_the_old_store_and_fails_the_run) {
    host_session session_host(options_, output_);
    session_host.start();
    session_host.quit();
    const byte_vector before = read_file(store_file());
    ASSERT_FALSE(before.empty());

    fs::create_directory(store_file().string() + ".tmp");
    session_host.start();
    session_host.let_seconds_pass(1);
    session_host.quit();
    EXPECT_TRUE(session_host.save_failed());
    EXPECT_EQ(read_file(store_file()), before);
    EXPECT_TRUE(output_.said("host: could not save the configuration store "));
    EXPECT_TRUE(output_.said("; the old store is left as it was"));
    EXPECT_EQ(run_script(session_host, parse_script("wait 1\n"), "test"), 1);
}

// On Windows the module's restore cannot let its failure unwind into the host; it hands it to the
// host's failure sink, and the host reports it all the same.
TEST_F(host_session_test, a_damaged_store_is_kept_aside_and_a_whole_one_written_at_quit) {
    fs::create_directories(store_file().parent_path());
    // A record of an unknown variable whose size field is cut short.
    const byte_vector damaged(18, 0x41);
    std::ofstream(store_file(), std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()),
               static_cast<std::streamsize>(damaged.size()));

    host_session session_host(options_, output_);
    session_host.start();
    EXPECT_TRUE(output_.said("host: set_config failed: Unexpected end of stream"));
    EXPECT_TRUE(output_.said("; kept it aside as " + store_file().string() + ".bad-1"));
    EXPECT_EQ(read_file(store_file().string() + ".bad-1"), damaged);
    EXPECT_FALSE(fs::exists(store_file()));
    session_host.quit();
    EXPECT_EQ(read_file(store_file()).size(), 2779u);
    EXPECT_FALSE(session_host.save_failed());
}

TEST_F(host_session_test, the_module_is_told_its_real_name) {
    const fs::path renamed = folder_ / "other_name.dll";
    fs::copy_file(TALLYSCOPE_MODULE_FILE, renamed);
    options_.module_file = renamed;
    host_session session_host(options_, output_);
    session_host.start();
    EXPECT_TRUE(output_.said("host: other_name.dll says that it is not installed correctly"));
    session_host.quit();
    EXPECT_TRUE(fs::exists(folder_ / "profile/configuration/other_name.dll.cfg"));

    recorded_output proper;
    options_.module_file = TALLYSCOPE_MODULE_FILE;
    host_session proper_host(options_, proper);
    proper_host.start();
    EXPECT_TRUE(proper.said("host: loaded Tallyscope 1.2 from "));
    EXPECT_FALSE(proper.said("not installed correctly"));
}

TEST_F(host_session_test, builds_the_menu_from_the_module_with_the_check_mark) {
    host_session session_host(options_, output_);
    session_host.start();
    std::vector<std::string> menu{"Help",
                                  "  Tallyscope to console",
                                  "    Session times",
                                  "    Total times",
                                  "    Session events",
                                  "    Total events",
                                  "    Session averages",
                                  "    Total averages",
                                  "    Session codecs",
                                  "    Total codecs",
                                  "    Status",
                                  "    Reset",
                                  "      Reset total times",
                                  "      Reset total events",
                                  "      Reset total averages",
                                  "      Reset total codecs",
                                  "      Complete reset",
                                  "    Monitor events"};
    EXPECT_EQ(session_host.menu_text(), menu);
    session_host.run_menu_command("Tallyscope to console/Monitor events", false);
    menu.back() = "    [x] Monitor events";
    EXPECT_EQ(session_host.menu_text(), menu);
    // Off the main thread the toggle does nothing.
    session_host.run_menu_command("Tallyscope to console/Monitor events", true);
    EXPECT_EQ(session_host.menu_text(), menu);
    // The switch is stored: the next session shows it still on.
    session_host.restart();
    EXPECT_EQ(session_host.menu_text(), menu);
}

// What a module hands to the host's failure sink during an operation is reported after it, exactly
// as a failure that reached the host, and the operation counts as failed.
TEST(host_guard, reports_the_failures_handed_to_its_sink) {
    recorded_output output;
    host_guard guard(output);
    EXPECT_FALSE(guard.run("on_init", [&] {
        guard.failure_sink().on_failure("Service not found", failure_origin::host);
        guard.failure_sink().on_failure("Bug check", failure_origin::host);
    }));
    EXPECT_TRUE(guard.run("on_quit", [] {}));
    EXPECT_FALSE(guard.run("set_config", [] { throw exception_io_data_truncation(); }));
    EXPECT_EQ(output.messages, (std::vector<std::string>{
                                   "host: on_init failed: Service not found",
                                   "host: on_init failed: Bug check",
                                   "host: set_config failed: Unexpected end of stream",
                               }));
    EXPECT_EQ(guard.module_faults(), 0u);
}

// A failure tells the user the same words and counts the same (so the run ends with the same
// status) whether it travelled back to the host or the module contained it and handed it in: the
// builds that contain failures and those that let them travel say one thing.
TEST(host_guard, says_the_same_of_a_failure_travelled_or_handed_in) {
    struct failure_case {
        const char* name;
        std::function<void()> raise;
        const char* text;
        failure_origin origin;
        const char* message;
        unsigned faults;
    };
    const failure_case cases[] = {
        {"a_host_failure", [] { throw exception_bug_check(); }, "Bug check", failure_origin::host,
         "host: execute failed: Bug check", 0},
        {"a_standard_exception", [] { throw std::logic_error("broken promise"); }, "broken promise",
         failure_origin::module,
         "host: execute failed with an error that is not the host's: broken promise", 1},
        {"anything_else", [] { throw 42; }, "an exception of unknown type", failure_origin::module,
         "host: execute failed with an error that is not the host's: an exception of unknown type",
         1},
    };
    for (const auto& c : cases) {
        recorded_output travelled_output;
        host_guard travelled(travelled_output);
        EXPECT_FALSE(travelled.run("execute", c.raise)) << c.name;
        recorded_output handed_output;
        host_guard handed(handed_output);
        EXPECT_FALSE(handed.run("execute", [&] {
            handed.failure_sink().on_failure(c.text, c.origin);
        })) << c.name;
        const std::vector<std::string> said{c.message};
        EXPECT_EQ(travelled_output.messages, said) << c.name;
        EXPECT_EQ(handed_output.messages, said) << c.name;
        EXPECT_EQ(travelled.module_faults(), c.faults) << c.name;
        EXPECT_EQ(handed.module_faults(), c.faults) << c.name;
    }
}

struct refused_case {
    const char* module;
    const char* reason;
};

TEST_F(host_session_test, refuses_files_that_are_not_proper_modules) {
    const fs::path text_file = folder_ / "notes.dll";
    std::ofstream(text_file) << "not a library";
    const std::string text_name = text_file.string();
    // Anything but a regular file, where links lead, is refused before it is opened: a FIFO
    // would wait for a writer for ever.
    const std::string folder_module = (folder_ / "folder.dll").string();
    fs::create_directory(folder_module);
    const std::string folder_refused =
        "cannot load the module " + folder_module +
        ": it is a folder, and a module is loaded from a regular file";
#if !defined(_WIN32)
    const std::string fifo_module = (folder_ / "fifo.dll").string();
    ASSERT_EQ(mkfifo(fifo_module.c_str(), 0600), 0);
    const std::string linked_fifo = (folder_ / "linked.dll").string();
    fs::create_symlink(fifo_module, linked_fifo);
    const std::string fifo_refused = "cannot load the module " + fifo_module + ": it is a FIFO";
    const std::string linked_refused = "cannot load the module " + linked_fifo + ": it is a FIFO";
#endif
    const refused_case cases[] = {
        {folder_module.c_str(), folder_refused.c_str()},
#if !defined(_WIN32)
        {fifo_module.c_str(), fifo_refused.c_str()},
        {linked_fifo.c_str(), linked_refused.c_str()},
#endif
        {TALLYSCOPE_WRONG_VERSION_MODULE,
         "has an entry table of version 75; this host runs only version 76"},
        {TALLYSCOPE_NO_ENTRY_MODULE, "exports no foobar2000_get_interface"},
        {text_name.c_str(), "cannot load the module "},
        {"/no/such/foo_tallyscope.dll", "cannot load the module /no/such/foo_tallyscope.dll"},
    };
    for (const auto& c : cases) {
        options_.module_file = c.module;
        host_session session_host(options_, output_);
        try {
            session_host.start();
            ADD_FAILURE() << c.module << " was loaded";
        } catch (const start_error& failure) {
            EXPECT_NE(std::string(failure.what()).find(c.reason), std::string::npos)
                << failure.what();
        }
        EXPECT_FALSE(session_host.running());
        output_.messages.clear();
        EXPECT_EQ(run_script(session_host, parse_script("wait 1\n"), "test"), 1) << c.module;
        // The start was implied by the line, which the message names without it.
        ASSERT_FALSE(output_.messages.empty());
        EXPECT_TRUE(
            output_.messages.back().starts_with("standin: test:1: cannot load the module ") ||
            output_.messages.back().starts_with("standin: test:1: the module "))
            << output_.messages.back();
    }
    EXPECT_FALSE(fs::exists(store_file()));
}

#if !defined(_WIN32)
TEST_F(host_session_test, says_that_a_windows_module_runs_only_in_the_windows_host) {
    // The start of a 32-bit Windows DLL: "MZ", the offset of the "PE" header, the i386 machine.
    std::string image(0x40, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    image[0x3c] = 0x40;
    image += std::string("PE\0\0\x4c\x01", 6) + std::string(0x100, '\0');
    const fs::path dll = folder_ / "foo_tallyscope.dll";
    std::ofstream(dll, std::ios::binary) << image;
    options_.module_file = dll;
    host_session session_host(options_, output_);
    try {
        session_host.start();
        ADD_FAILURE() << "a Windows module was loaded";
    } catch (const start_error& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "cannot load the module " + dll.string() +
                      ": it is a 32-bit Windows module, which runs only in the Windows host; this "
                      "stand-in loads the Linux build of the module, which `cmake --preset "
                      "default && cmake --build build/default` puts beside it");
    }
}
#endif

}  // namespace
}  // namespace tallyscope::standin
