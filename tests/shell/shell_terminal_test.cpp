// `standin shell` driven through a pseudo-terminal, as a user at a terminal drives it: commands
// typed (Tab completion included), reports read back, a reset answered at the prompt, time that
// passes while nothing is typed, Ctrl-C at the prompt, in a wait and at a question, the history
// kept between sessions and searched with Ctrl-R, and the ways out (quit, Ctrl-D, SIGTERM,
// SIGHUP), each of which saves the store, as a second run on the same profile shows. Then the
// shell fed from a file, which ends as a script run does.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "temp_folder.h"
#include "terminal_program.h"

namespace tallyscope::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The shell on `profile`, in a terminal of its own; its history is kept below `state`.
class terminal_shell : public terminal_program {
  public:
    terminal_shell(const fs::path& profile, const fs::path& state)
        : terminal_program({TALLYSCOPE_STANDIN, "--profile", profile.string(), "shell"},
                           {"XDG_STATE_HOME=" + state.string()}) {}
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

// The rows of a terminal after `output`, with the cursor movements that the line editor writes
// carried out, so that a test sees what the user sees.
std::vector<std::string> screen_rows(std::string_view output) {
    std::vector<std::string> rows(1);
    std::size_t row = 0, column = 0;
    const auto put = [&](char c) {
        if (rows[row].size() <= column) rows[row].resize(column + 1, ' ');
        rows[row][column++] = c;
    };
    for (std::size_t i = 0; i < output.size(); ++i) {
        const char c = output[i];
        if (c == '\033' && i + 1 < output.size() && output[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < output.size() && std::isdigit(static_cast<unsigned char>(output[end])))
                ++end;
            if (end == output.size()) break;
            const std::string digits(output.substr(i + 2, end - i - 2));
            const std::size_t n = digits.empty() ? 1 : std::stoul(digits);
            switch (output[end]) {
                case 'A':
                    row = row >= n ? row - n : 0;
                    break;
                case 'B':
                    row += n;
                    break;
                case 'C':
                    column += n;
                    break;
                case 'D':
                    column = column >= n ? column - n : 0;
                    break;
                case 'G':
                    column = n - 1;
                    break;
                case 'K':
                    if (rows[row].size() > column) rows[row].resize(column);
                    break;
                default:
                    put('?');
                    break;  // a control that the line editor should not need
            }
            i = end;
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            ++row;
        } else if (c == '\b') {
            column = column ? column - 1 : 0;
        } else if (c != '\a') {
            put(c);
        }
        if (rows.size() <= row) rows.resize(row + 1);
    }
    for (auto& text : rows) text.erase(text.find_last_not_of(' ') + 1);
    return rows;
}

class shell_terminal : public ::testing::Test {
  protected:
    fs::path profile() const { return folder_ / "profile"; }
    fs::path store() const { return profile() / "configuration" / "foo_tallyscope.dll.cfg"; }
    fs::path state() const { return folder_ / "state"; }
    fs::path history() const { return state() / "tallyscope-standin" / "history"; }

    temp_folder folder_;
};

TEST_F(shell_terminal, runs_commands_in_real_time_asks_at_a_reset_and_saves_at_quit) {
    constexpr std::string_view session_times = "menu \"Tallyscope to console/Session times\"";
    {
        terminal_shell shell(profile(), state());
        ASSERT_TRUE(shell.started());
        ASSERT_TRUE(shell.enter(session_times));
        const auto at_first = next_session_seconds(shell);
        ASSERT_TRUE(at_first);

        // Host time passes while the shell waits for a key...
        ASSERT_TRUE(shell.prompt());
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
            shell.prompt("Reset total events: Are you sure to reset total events? [yes/no] "));
        shell.type("perhaps\r");
        ASSERT_TRUE(shell.expect("standin: answer yes or no"));
        ASSERT_TRUE(shell.prompt("[yes/no] "));
        shell.type("y\t\r");  // Tab completes the answer too
        ASSERT_TRUE(shell.expect("Total events resetted"));
        ASSERT_TRUE(shell.enter("menu \"Tallyscope to console/Reset/Reset total times\""));
        ASSERT_TRUE(shell.prompt("[yes/no] "));
        shell.type("n\r");
        ASSERT_TRUE(shell.expect("Aborted!"));
        ASSERT_TRUE(shell.enter("quit"));
        EXPECT_EQ(shell.exit_status(), 0);
    }
    EXPECT_TRUE(fs::exists(store()));

    terminal_shell again(profile(), state());
    // The events reset of the first run, and this run counted after it.
    ASSERT_TRUE(again.enter("menu \"Tallyscope to console/Total events\""));
    ASSERT_TRUE(again.expect("======== total events ========"));
    EXPECT_TRUE(again.expect("on_init: 2\r\n"));
    ASSERT_TRUE(again.prompt());
    again.type("\x04");  // Ctrl-D: the end of the input
    EXPECT_EQ(again.exit_status(), 0);
}

TEST_F(shell_terminal, tab_completes_commands_and_menu_paths_and_help_lists_the_commands) {
    terminal_shell shell(profile(), state());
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

TEST_F(shell_terminal, ctrl_c_drops_the_line_stops_a_wait_and_answers_no) {
    terminal_shell shell(profile(), state());
    ASSERT_TRUE(shell.enter("wait 600"));
    std::this_thread::sleep_for(500ms);
    shell.type("\x03");
    ASSERT_TRUE(shell.expect("standin: wait: stopped by Ctrl-C", 5s));

    // At the prompt: the half-typed line is dropped, and the next one runs alone.
    ASSERT_TRUE(shell.prompt());
    shell.type("fly away");
    ASSERT_TRUE(shell.expect("fly away"));
    shell.type("\x03");
    ASSERT_TRUE(shell.expect("^C\r\n"));
    ASSERT_TRUE(shell.enter("help quit"));
    ASSERT_TRUE(shell.expect("quit: Ends the session"));

    ASSERT_TRUE(shell.enter("menu \"Tallyscope to console/Reset/Reset total events\""));
    ASSERT_TRUE(shell.prompt("[yes/no] "));
    shell.type("\x03");
    ASSERT_TRUE(shell.expect("Aborted!"));
    ASSERT_TRUE(shell.enter("quit"));
    EXPECT_EQ(shell.exit_status(), 0);
    EXPECT_EQ(shell.consumed().find("unknown command"), std::string::npos);
}

struct ending_signal {
    std::string name;
    int number;
};
void PrintTo(const ending_signal& s, std::ostream* os) { *os << s.name; }

class shell_ending_signal : public shell_terminal,
                            public ::testing::WithParamInterface<ending_signal> {};

TEST_P(shell_ending_signal, ends_the_session_during_a_wait_and_saves_the_store) {
    {
        terminal_shell shell(profile(), state());
        ASSERT_TRUE(shell.enter("track a codec=FLAC length_seconds=600"));
        ASSERT_TRUE(shell.enter("play a"));
        ASSERT_TRUE(shell.enter("wait 600"));
        std::this_thread::sleep_for(500ms);
        shell.send_signal(GetParam().number);
        EXPECT_EQ(shell.exit_status(5s), 0);
    }
    ASSERT_TRUE(fs::exists(store()));

    terminal_shell again(profile(), state());
    ASSERT_TRUE(again.enter("menu \"Tallyscope to console/Total codecs\""));
    ASSERT_TRUE(again.expect("======== total codecs ========\r\n"));
    EXPECT_TRUE(again.expect("FLAC: 1\r\n"));
    ASSERT_TRUE(again.prompt());
    again.type("\x04");
    EXPECT_EQ(again.exit_status(5s), 0);
}

INSTANTIATE_TEST_SUITE_P(signals, shell_ending_signal,
                         ::testing::Values(ending_signal{"sigterm", SIGTERM},
                                           ending_signal{"sighup", SIGHUP}),
                         [](const auto& row) { return row.param.name; });

TEST_F(shell_terminal, keeps_its_history_between_sessions_and_ctrl_r_searches_it) {
    {
        terminal_shell shell(profile(), state());
        ASSERT_TRUE(shell.enter("help wait"));
        ASSERT_TRUE(shell.enter("quit"));
        EXPECT_EQ(shell.exit_status(), 0);
    }
    ASSERT_TRUE(fs::exists(history()));

    terminal_shell again(profile(), state());
    ASSERT_TRUE(again.enter("set always-on-top on"));
    ASSERT_TRUE(again.prompt());
    again.type("\x12help w");
    // The line found stands after the prompt, the search below it, and nothing else is drawn.
    again.settle(1s);
    auto rows = screen_rows(again.consumed());
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2], "standin> help wait");
    EXPECT_EQ(rows.back(), "bck:help w");
    again.type("\r");
    EXPECT_TRUE(again.expect("wait SECONDS: Lets SECONDS of host time pass"));
    ASSERT_TRUE(again.enter("quit"));
    EXPECT_EQ(again.exit_status(), 0);
}

TEST_F(shell_terminal, keeps_at_most_a_thousand_lines_of_history) {
    fs::create_directories(history().parent_path());
    {
        std::ofstream old(history());
        old << "_HiStOrY_V2_\n";
        for (int i = 0; i < 1500; ++i) old << "wait\\040" << i << "\n";
    }
    terminal_shell shell(profile(), state());
    ASSERT_TRUE(shell.enter("quit"));
    EXPECT_EQ(shell.exit_status(), 0);
    std::ifstream kept(history());
    std::vector<std::string> lines;
    for (std::string line; std::getline(kept, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1001u);  // the heading and a thousand lines
    EXPECT_EQ(lines.back(), "quit");
    EXPECT_EQ(lines[1], "wait\\040501");
}

// The shell fed from a file: no prompt, and each problem named by its line, as `run` names it.
struct fed_case {
    std::string name;
    std::string input;
    int status;
    std::vector<std::string> messages;
};
void PrintTo(const fed_case& c, std::ostream* os) { *os << c.name; }

class shell_fed : public shell_terminal, public ::testing::WithParamInterface<fed_case> {};

TEST_P(shell_fed, names_the_line_of_each_problem_and_ends_as_run_does) {
    const fed_case& c = GetParam();
    const fs::path input = folder_ / "input.txt";
    const fs::path errors = folder_ / "errors.txt";
    std::ofstream(input) << c.input;
    const std::string command = std::string("XDG_STATE_HOME=") + state().string() + " " +
                                TALLYSCOPE_STANDIN + " --profile " + profile().string() +
                                " shell <" + input.string() + " >/dev/null 2>" + errors.string();
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), c.status);
    std::ifstream err(errors);
    std::vector<std::string> messages;
    for (std::string line; std::getline(err, line);)
        if (line.starts_with("standin: ")) messages.push_back(line);
    EXPECT_EQ(messages, c.messages);
    EXPECT_FALSE(fs::exists(history()));
}

const fed_case fed_cases[] = {
    {"all_well", "wait 1\nhelp wait\n", 0, {}},
    {"a_failed_command",
     "wait 1\nmenu \"Tallyscope to console/Nope\"\n",
     1,
     {"standin: standard input:2: menu: the menu has no command \"Tallyscope to console/Nope\" "
      "below Help"}},
    {"a_line_that_cannot_be_read",
     "fly\n\nhelp nope\nanswer maybe\n",
     2,
     {"standin: standard input:1: unknown command \"fly\"",
      "standin: standard input:3: help: no command \"nope\"",
      "standin: standard input:4: answer: expected yes or no, not \"maybe\""}},
};

TEST_F(shell_terminal, help_fits_80_columns) {
    terminal_shell shell(profile(), state());
    ASSERT_TRUE(shell.prompt());
    const std::size_t before_help = screen_rows(shell.consumed()).size();
    shell.type("help\r");
    ASSERT_TRUE(shell.expect("Host time passes in real time"));
    ASSERT_TRUE(shell.enter("help play"));
    ASSERT_TRUE(shell.enter("help stop"));
    EXPECT_TRUE(shell.expect("by its number, 0 to 3."));
    ASSERT_TRUE(shell.enter("quit"));
    EXPECT_EQ(shell.exit_status(), 0);
    const auto rows = screen_rows(shell.consumed());
    for (std::size_t i = before_help; i < rows.size(); ++i)
        EXPECT_LE(rows[i].size(), 80u) << rows[i];
}

INSTANTIATE_TEST_SUITE_P(cases, shell_fed, ::testing::ValuesIn(fed_cases),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace tallyscope::testing
