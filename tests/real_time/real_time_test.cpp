// Host time as real time, with the built module in the test's own process. On Windows the module
// talks to the system itself: its timer ticks through this thread's message loop, and its
// confirmation boxes are real windows (under Wine they need a display).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../support/recorded_output.h"
#include "host_session.h"
#include "missing_install.h"
#include "test_folder.h"

#if defined(_WIN32)
#include "platform.h"
#include "windows_message_boxes.h"
#endif

namespace tallyscope::standin {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

using testing::recorded_output;

constexpr const char* session_times = "Tallyscope to console/Session times";
constexpr const char* reset_total_times = "Tallyscope to console/Reset/Reset total times";

class real_time : public ::testing::Test {
  protected:
    real_time() {
        options_.module_file = TALLYSCOPE_MODULE_FILE;
        options_.profile_folder = folder_ / "profile";
        options_.profile_path = "profile";
        options_.version_text = "1.2";
        options_.real_time = true;
    }

    // The seconds the module's clock has ticked in this session, as its report gives them.
    unsigned ticks(host_session& session_host) {
        session_host.run_menu_command(session_times, false);
        unsigned days = 0, hours = 0, minutes = 0, seconds = 0;
        for (const auto& line : output_.console)
            if (std::sscanf(line.c_str(), "session time: %ud %uh %um %us", &days, &hours, &minutes,
                            &seconds) == 4)
                break;
        output_.console.clear();
        return ((days * 24 + hours) * 60 + minutes) * 60 + seconds;
    }

    const testing::test_folder test_folder_;
    const fs::path folder_ = test_folder_.path();
    host_options options_;
    recorded_output output_;
};

TEST_F(real_time, seconds_pass_in_real_time_and_the_clock_ticks_once_in_each) {
    // Host time starts with the host; starting the module takes a while under valgrind.
    const auto started = steady_clock::now();
    host_session session_host(options_, output_);
    session_host.start();
    session_host.let_seconds_pass(3);
    EXPECT_GE(steady_clock::now() - started, std::chrono::milliseconds(2900));
    const unsigned first = ticks(session_host);
    // A real timer's third tick may come just after the third second of the message loop.
    EXPECT_GE(first, 2u);
    EXPECT_LE(first, 3u);
    session_host.let_seconds_pass(3);
    const unsigned second = ticks(session_host);
    EXPECT_GE(second, first + 2);
    EXPECT_LE(second, first + 4);
    session_host.quit();
}

#if defined(_WIN32)

// Under Wine a message box needs a display; Windows itself always has a desktop.
bool boxes_can_be_shown() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const bool wine = ntdll && GetProcAddress(ntdll, "wine_get_version");
    const char* display = std::getenv("DISPLAY");
    return !wine || (display && *display);
}

// Runs this thread's message loop for `milliseconds`, counting the timer messages it takes.
unsigned timer_messages_within(DWORD milliseconds) {
    unsigned count = 0;
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_TIMER)
                ++count;
            else
                DispatchMessageW(&message);
        }
    }
    return count;
}

TEST_F(real_time, no_tick_arrives_after_the_module_quit_and_was_unloaded) {
    host_session session_host(options_, output_);
    session_host.start();
    session_host.let_seconds_pass(2);
    session_host.quit();
    EXPECT_FALSE(output_.said(
        "host: the module stayed in memory after it was unloaded, so its state carries over to the "
        "next start"));
    EXPECT_EQ(GetModuleHandleW(fs::path(TALLYSCOPE_MODULE_FILE).wstring().c_str()), nullptr);
    EXPECT_EQ(timer_messages_within(2500), 0u);
}

struct window_search {
    const wchar_t* caption;
    HWND found;
};

BOOL CALLBACK take_if_captioned(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<window_search*>(context);
    wchar_t text[64]{};
    GetWindowTextW(window, text, 64);
    if (std::wstring_view(text) != search.caption || !IsWindowVisible(window)) return TRUE;
    search.found = window;
    return FALSE;
}

// The first visible window of the thread `thread` with the caption `caption`.
HWND find_box(DWORD thread, const wchar_t* caption) {
    window_search search{caption, nullptr};
    EnumThreadWindows(thread, take_if_captioned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Real confirmation boxes. Two processes showing boxes at once on one display without a window
// manager hold up each other's boxes under Wine, so one test shows them, one after another.
class real_boxes : public real_time {
  protected:
    void answer_as_queued(host_session& session_host) {
        struct answer_case {
            bool yes;
            const char* console;
            const char* answered;
        };
        for (const auto& row : {answer_case{false, "Aborted!", "No."},
                                answer_case{true, "Total times resetted", "Yes."}}) {
            session_host.answers().queue_answer(row.yes);
            session_host.run_menu_command(reset_total_times, false);
            EXPECT_EQ(output_.console, std::vector<std::string>{row.console});
            EXPECT_TRUE(
                output_.said(std::string("host: confirmation box \"Reset total times\": Are "
                                         "you sure to reset total times? Answered ") +
                             row.answered));
            output_.console.clear();
        }
        EXPECT_EQ(session_host.answers().queued(), 0u);
    }

    // Nobody answers this box at once: another thread presses No 2.5 seconds after it appeared,
    // as a user who takes a while, and meanwhile only the box's own message loop runs on this
    // thread.
    void tick_while_a_box_is_open(host_session& session_host) {
        const unsigned before = ticks(session_host);
        stop_answering_message_boxes(session_host.answers());
        const DWORD main_thread = GetCurrentThreadId();
        std::thread user([main_thread] {
            const auto give_up = steady_clock::now() + std::chrono::seconds(30);
            HWND box = nullptr;
            while (!box && steady_clock::now() < give_up) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                box = find_box(main_thread, L"Reset total times");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            if (box) PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
        });
        const auto opened = steady_clock::now();
        session_host.run_menu_command(reset_total_times, false);
        const auto open_seconds =
            std::chrono::duration_cast<std::chrono::seconds>(steady_clock::now() - opened).count();
        user.join();
        answer_message_boxes(session_host.answers());
        EXPECT_EQ(output_.console, std::vector<std::string>{"Aborted!"});
        output_.console.clear();
        const unsigned after = ticks(session_host);
        EXPECT_GE(after, before + 2) << "ticks while the box was open: " << after - before;
        // Once a second: no more ticks than seconds passed (Wine takes a while to take a box
        // away once it is answered, and the timer goes on meanwhile).
        EXPECT_LE(after, before + static_cast<unsigned>(open_seconds) + 1);
    }
};

TEST_F(real_boxes, are_answered_as_queued_and_the_clock_ticks_while_one_is_open) {
    if (!boxes_can_be_shown())
        TALLYSCOPE_MISSING_INSTALL("Wine has no display here (run under xvfb-run, package xvfb)");
    host_session session_host(options_, output_);
    session_host.start();
    answer_as_queued(session_host);
    tick_while_a_box_is_open(session_host);
    session_host.quit();
}

#endif

}  // namespace
}  // namespace tallyscope::standin
