// `standin shell` driven through a pseudo-terminal, as a user at a terminal drives it: commands
// typed (Tab completion included), reports read back, a reset answered at the prompt, time that
// passes while nothing is typed, and the ways out (quit, Ctrl-D, Ctrl-C), each of which saves the
// store, as a second run on the same profile shows.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "temp_folder.h"

namespace tallyscope::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The shell on `profile`, in a terminal of its own.
class terminal_shell {
  public:
    explicit terminal_shell(const fs::path& profile) {
        child_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
        if (child_ == 0) {
            setenv("TERM", "xterm", 1);
            execl(TALLYSCOPE_STANDIN, "standin", "--profile", profile.c_str(), "shell",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~terminal_shell() {
        if (child_ > 0 && !exited_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (terminal_ >= 0) close(terminal_);
    }
    terminal_shell(const terminal_shell&) = delete;
    terminal_shell& operator=(const terminal_shell&) = delete;

    bool started() const { return child_ > 0; }

    void type(std::string_view keys) {
        ASSERT_EQ(write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Waits for the prompt, then types `line` and Enter; false when no prompt comes.
    bool enter(std::string_view line) {
        if (!expect("standin> ")) return false;
        type(std::string(line) + "\r");
        return true;
    }

    // Reads until `text` appears after what earlier expectations consumed; everything up to the
    // end of `text` is consumed. False when it does not appear within the time.
    bool expect(std::string_view text, std::chrono::milliseconds within = 20s) {
        const auto end = std::chrono::steady_clock::now() + within;
        for (;;) {
            const auto found = seen_.find(text, consumed_);
            if (found != std::string::npos) {
                consumed_ = found + text.size();
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left <= 0ms || !read_some(left)) return false;
        }
    }

    // The text read up to the end of the last expectation that was met.
    std::string consumed() const { return seen_.substr(0, consumed_); }

    // The exit status once the program has ended, or nothing after `within`.
    std::optional<int> exit_status(std::chrono::milliseconds within = 20s) {
        const auto end = std::chrono::steady_clock::now() + within;
        for (;;) {
            int status = 0;
            if (waitpid(child_, &status, WNOHANG) == child_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() >= end) return std::nullopt;
            // Keep the terminal drained, so that the program never blocks on a full one.
            read_some(50ms);
        }
    }

  private:
    bool read_some(std::chrono::milliseconds within) {
        pollfd ready{terminal_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(within.count())) <= 0) return true;
        char buffer[4096];
        const ssize_t got = read(terminal_, buffer, sizeof buffer);
        if (got <= 0) return false;  // the program has closed the terminal
        seen_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    pid_t child_ = -1;
    int terminal_ = -1;
    bool exited_ = false;
    std::string seen_;
    std::size_t consumed_ = 0;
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
