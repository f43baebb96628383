// `standin shell` driven through a pseudo-terminal, as a user at a terminal drives it: commands
// typed (Tab completion included), reports read back, a reset answered at the prompt, time that
// passes while nothing is typed, and the ways out (quit, Ctrl-D, Ctrl-C), each of which saves the
// store, as a second run on the same profile shows.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "temp_folder.h"
#include "terminal_program.h"

namespace tallyscope::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The shell on `profile`, in a terminal of its own.
class terminal_shell : public terminal_program {
  public:
    explicit terminal_shell(const fs::path& profile)
        : terminal_program({TALLYSCOPE_STANDIN, "--profile", profile.string(), "shell"}) {}
};

// The seconds of the next "session time" line.
std::optional<int> next_session_seconds(terminal_shell& shell) {
    if (!shell.expect("session time: 0d 0h 0m ") || !shell.expect("s")) return std::nullopt;
    // What expect consumed ends in the seconds and their "s".
    const std::string seen = shell.consumed();
    const std::size_t digits = seen.find_last_not_of("0123456789", seen.size() - 2) + 1;
    if (digits + 1 >= seen.size()) return std::nullopt;
    return std::stoi(seen.substr(digits, seen.size() - 1 - digits));
}

class shell_terminal : public ::testing::Test {
  protected:
    fs::path profile() const { return folder_ / "profile"; }
    fs::path store() const { return profile() / "configuration" / "foo_tallyscope.dll.cfg"; }

    temp_folder folder_;
};

TEST_F(shell_terminal, runs_commands_in_real_time_asks_at_a_reset_and_saves_at_quit) {
    constexpr std::string_view session_times = "menu \"Tallyscope to console/Session times\"";
    {
        terminal_shell shell(profile());
        ASSERT_TRUE(shell.started());
        ASSERT_TRUE(shell.enter(session_times));
        const auto at_first = next_session_seconds(shell);
        ASSERT_TRUE(at_first);

        // Host time passes while the shell waits for a key...
        ASSERT_TRUE(shell.expect("standin> "));
        std::this_thread::sleep_for(1500ms);
        shell.type(std::string(session_times) + "\r");
        const auto after_pause = next_session_seconds(shell);
        ASSERT_TRUE(after_pause);
        EXPECT_GE(*after_pause, *at_first + 1);

        // ... and `wait` waits real seconds.
        ASSERT_TRUE(shell.enter("wait 2"));
        ASSERT_TRUE(shell.enter(session_times));
        const auto after_wait = next_session_seconds(shell);
        ASSERT_TRUE(after_wait);
        EXPECT_GE(*after_wait, *after_pause + 2);

        ASSERT_TRUE(shell.enter("menu \"Tallyscope to console/Reset/Reset total events\""));
        ASSERT_TRUE(
            shell.expect("Reset total events: Are you sure to reset total events? [yes/no] "));
        shell.type("perhaps\r");
        ASSERT_TRUE(shell.expect("standin: answer yes or no"));
        ASSERT_TRUE(shell.expect("[yes/no] "));
        shell.type("y\t\r");  // Tab completes the answer too
        ASSERT_TRUE(shell.expect("Total events resetted"));
        ASSERT_TRUE(shell.enter("menu \"Tallyscope to console/Reset/Reset total times\""));
        ASSERT_TRUE(shell.expect("[yes/no] "));
        shell.type("n\r");
        ASSERT_TRUE(shell.expect("Aborted!"));
        ASSERT_TRUE(shell.enter("quit"));
        EXPECT_EQ(shell.exit_status(), 0);
    }
    EXPECT_TRUE(fs::exists(store()));

    terminal_shell again(profile());
    // The events reset of the first run, and this run counted after it.
    ASSERT_TRUE(again.enter("menu \"Tallyscope to console/Total events\""));
    ASSERT_TRUE(again.expect("======== total events ========"));
    EXPECT_TRUE(again.expect("on_init: 2\r\n"));
    ASSERT_TRUE(again.expect("standin> "));
    again.type("\x04");  // Ctrl-D: the end of the input
    EXPECT_EQ(again.exit_status(), 0);
}

TEST_F(shell_terminal, tab_completes_commands_and_menu_paths_and_help_lists_the_commands) {
    terminal_shell shell(profile());
    ASSERT_TRUE(shell.enter("men\t\"Tallyscope to console/Sta\t"));
    EXPECT_TRUE(shell.expect("======== status ========"));
    ASSERT_TRUE(shell.enter("help"));
    EXPECT_TRUE(shell.expect("  help [COMMAND]"));
    EXPECT_TRUE(shell.expect("  play NAME [default|play|next|previous|settrack|random|resume]"));
    ASSERT_TRUE(shell.enter("fly"));
    EXPECT_TRUE(shell.expect("standin: unknown command \"fly\""));
    ASSERT_TRUE(shell.enter("quit"));
    EXPECT_EQ(shell.exit_status(), 0);
}

TEST_F(shell_terminal, ctrl_c_ends_the_session_even_during_a_wait_and_saves_the_store) {
    {
        terminal_shell shell(profile());
        ASSERT_TRUE(shell.enter("track a codec=FLAC length_seconds=600"));
        ASSERT_TRUE(shell.enter("play a"));
        ASSERT_TRUE(shell.enter("wait 600"));
        std::this_thread::sleep_for(500ms);
        shell.type("\x03");  // Ctrl-C
        EXPECT_EQ(shell.exit_status(5s), 0);
    }
    ASSERT_TRUE(fs::exists(store()));

    terminal_shell again(profile());
    ASSERT_TRUE(again.enter("menu \"Tallyscope to console/Total codecs\""));
    ASSERT_TRUE(again.expect("======== total codecs ========\r\n"));
    EXPECT_TRUE(again.expect("FLAC: 1\r\n"));
    ASSERT_TRUE(again.expect("standin> "));
    again.type("\x03");
    EXPECT_EQ(again.exit_status(5s), 0);
}

}  // namespace
}  // namespace tallyscope::testing
