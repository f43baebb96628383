// The operating-system calls of the component. The version record is asked of whichever system
// runs the tests (the kernel's on Linux); the substitute's timers, clock and message boxes are
// driven through its control interface, on Windows with the test program's own imports pointed at
// it.

#include "platform.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform_control.h"
#include "substitute_system.h"

namespace {

// The 284 bytes are five 4-byte fields (20), 128 characters of 2 bytes (256) and 8 bytes of
// service pack, suite and product fields. The size check would catch a character type of another
// width, which would move every field after the text.
TEST(version_record, the_extended_record_is_284_bytes_and_is_filled) {
    OSVERSIONINFOEXW info{};
    // GetVersionExW tells the plain record from the extended one by this size, so it has to be set
    // before the call.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_EQ(sizeof info, 284u);
    ASSERT_NE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)), 0);
    EXPECT_EQ(info.dwPlatformId, 2u);
    EXPECT_EQ(info.dwOSVersionInfoSize, 284u);
}

// gtest builds a new fixture object for each test, so every test has a substitute_system of its
// own that lasts until the test ends.
class substitute : public ::testing::Test {
    tallyscope::testing::substitute_system system_;
};

// Timer procedures take no context pointer, so they log into this global. It outlives the fixture:
// a test that reads it clears it first.
std::vector<std::string> fired;

// A message other than WM_TIMER adds a "?" to the entry, so comparing the log also checks the
// message argument.
void CALLBACK record_a(HWND, UINT message, UINT_PTR, DWORD time) {
    fired.push_back("a@" + std::to_string(time) + (message == WM_TIMER ? "" : "?"));
}
void CALLBACK record_b(HWND, UINT, UINT_PTR, DWORD time) {
    fired.push_back("b@" + std::to_string(time));
}

// With no window the requested 1011 is only a suggestion, and asking for it twice gives two timers
// instead of replacing the first.
TEST_F(substitute, timers_without_a_window_get_identifiers_the_system_assigns) {
    const UINT_PTR first = SetTimer(nullptr, 1011, 1000, record_a);
    const UINT_PTR second = SetTimer(nullptr, 1011, 1000, record_a);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, 1011u);
    EXPECT_NE(second, first);
    EXPECT_EQ(platform_control::active_timer_count(), 2u);
}

TEST_F(substitute, timers_fire_in_the_order_they_fall_due_ties_in_creation_order) {
    fired.clear();
    SetTimer(nullptr, 1, 1000, record_a);
    SetTimer(nullptr, 2, 500, record_b);
    platform_control::advance_milliseconds(2000);
    // Both timers are due at 1000 and at 2000. The one of 1000 ms was set first, so "a" comes
    // before "b" each time, although "b" has already fired at 500 and 1500.
    EXPECT_EQ(fired, (std::vector<std::string>{"b@500", "a@1000", "b@1000", "b@1500", "a@2000",
                                               "b@2000"}));
    EXPECT_EQ(platform_control::host_time_ms(), 2000u);
}

TEST_F(substitute, a_killed_timer_fires_no_more) {
    fired.clear();
    const UINT_PTR id = SetTimer(nullptr, 1011, 1000, record_a);
    platform_control::advance_seconds(1);
    EXPECT_EQ(KillTimer(nullptr, id), 1);
    // A second kill finds no such timer and returns 0.
    EXPECT_EQ(KillTimer(nullptr, id), 0);
    // Three more periods pass; a timer still alive would log a@2000, a@3000 and a@4000.
    platform_control::advance_seconds(3);
    EXPECT_EQ(fired, std::vector<std::string>{"a@1000"});
    EXPECT_EQ(platform_control::active_timer_count(), 0u);
}

using civil = std::array<int, 7>;  // year, month, day, hour, minute, second, day of week

// Leaves out the milliseconds and moves the day of the week from third place in SYSTEMTIME to the
// end.
civil utc_now() {
    SYSTEMTIME t{};
    GetSystemTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wDayOfWeek};
}

// `set` follows the order of SYSTEMTIME: year, month, day of week, day, hour, minute, second,
// millisecond. Every row sets the day of week to 0, so the expected one has to come from the date:
// 5 March 2024 gives 2, a Tuesday.
struct clock_case {
    const char* name;
    SYSTEMTIME set;
    std::uint64_t advance_ms;
    civil expected;
};

void PrintTo(const clock_case& row, std::ostream* os) { *os << row.name; }

// The rows sit on the edges of the calendar. 23:59:59.500 plus 500 ms lands exactly on the new
// year, while 999 ms after a whole second stays within it. 86400000 ms is one day: 2012 has a 29
// February, but 2100 divides by 100 and not by 400, so it goes straight to 1 March.
const clock_case clock_cases[] = {
    {"seconds_pass", {2024, 3, 0, 5, 6, 7, 8, 0}, 3000, {2024, 3, 5, 6, 7, 11, 2}},
    {"month_rolls_over", {2011, 4, 0, 30, 23, 59, 59, 0}, 1000, {2011, 5, 1, 0, 0, 0, 0}},
    {"year_rolls_over", {2011, 12, 0, 31, 23, 59, 59, 500}, 500, {2012, 1, 1, 0, 0, 0, 0}},
    {"leap_day", {2012, 2, 0, 28, 12, 0, 0, 0}, 86400000, {2012, 2, 29, 12, 0, 0, 3}},
    {"no_leap_day_in_2100", {2100, 2, 0, 28, 12, 0, 0, 0}, 86400000, {2100, 3, 1, 12, 0, 0, 1}},
    {"milliseconds_alone_do_not_reach_the_next_second",
     {2024, 1, 0, 1, 0, 0, 0, 0},
     999,
     {2024, 1, 1, 0, 0, 0, 1}},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test beside the one from `substitute`.
class utc_clock : public substitute, public ::testing::WithParamInterface<clock_case> {};

TEST_P(utc_clock, moves_with_host_time) {
    const auto& c = GetParam();
    platform_control::advance_seconds(7);  // host time before the clock is set does not count
    platform_control::set_utc_clock(c.set);
    platform_control::advance_milliseconds(c.advance_ms);
    EXPECT_EQ(utc_now(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(cases, utc_clock, ::testing::ValuesIn(clock_cases),
                         [](const ::testing::TestParamInfo<clock_case>& row) {
                             return std::string(row.param.name);
                         });

// Holds copies of the strings, so that they can be compared after the call has returned.
struct box_call {
    std::u16string caption, text;
    UINT type;
};

// `context` is the pointer registered along with the handler. The caption comes before the text
// here, the reverse of MessageBoxW.
int answer_no(void* context, const char16_t* caption, const char16_t* text, UINT type) {
    static_cast<std::vector<box_call>*>(context)->push_back({caption, text, type});
    return IDNO;
}

// 0 is how MessageBoxW reports failure; no button has that value.
TEST_F(substitute, a_message_box_without_a_handler_fails) {
    EXPECT_EQ(MessageBoxW(nullptr, PLATFORM_WIDE("Reset?"), PLATFORM_WIDE("Title"), MB_YESNO), 0);
}

TEST_F(substitute, a_message_box_is_answered_by_the_handler) {
    std::vector<box_call> calls;
    platform_control::set_message_box_handler(answer_no, &calls);
    EXPECT_EQ(MessageBoxW(nullptr, PLATFORM_WIDE("Reset?"), PLATFORM_WIDE("Title"), MB_YESNO),
              IDNO);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, u"Title");
    EXPECT_EQ(calls[0].text, u"Reset?");
    EXPECT_EQ(calls[0].type, MB_YESNO);
}

TEST_F(substitute, the_version_record_is_the_one_set_and_other_sizes_fail) {
    OSVERSIONINFOEXW set{};
    set.dwMajorVersion = 6;
    set.dwMinorVersion = 1;
    set.dwBuildNumber = 7601;
    set.dwPlatformId = 2;
    set.szCSDVersion[0] = u'S';
    set.wServicePackMajor = 1;
    // The size field of `set` is left at 0; the size that counts is the one in the record of
    // whoever asks.
    platform_control::set_os_version(set);

    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_EQ(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex)), 1);
    EXPECT_EQ(ex.dwBuildNumber, 7601u);
    EXPECT_EQ(ex.szCSDVersion[0], u'S');
    EXPECT_EQ(ex.wServicePackMajor, 1u);

    // The plain record is the first 276 bytes of the extended one, without the 8 bytes at its end.
    OSVERSIONINFOW plain{};
    plain.dwOSVersionInfoSize = sizeof plain;
    ASSERT_EQ(GetVersionExW(&plain), 1);
    EXPECT_EQ(plain.dwMajorVersion, 6u);
    EXPECT_EQ(plain.dwMinorVersion, 1u);

    OSVERSIONINFOW wrong{};
    // 100 is the size of neither record, 276 or 284.
    wrong.dwOSVersionInfoSize = 100;
    EXPECT_EQ(GetVersionExW(&wrong), 0);
    EXPECT_EQ(GetVersionExW(nullptr), 0);
}

// Timer, host time, handler and clock are each moved from their starting state first, so that a
// reset which forgot one of them would fail a check below.
TEST_F(substitute, reset_returns_to_the_start) {
    std::vector<box_call> calls;
    const UINT_PTR first_id = SetTimer(nullptr, 1011, 1000, record_a);
    platform_control::advance_seconds(2);
    platform_control::set_message_box_handler(answer_no, &calls);
    platform_control::set_utc_clock({2000, 1, 0, 1, 0, 0, 0, 0});
    platform_control::reset();
    EXPECT_EQ(platform_control::active_timer_count(), 0u);
    EXPECT_EQ(platform_control::host_time_ms(), 0u);
    EXPECT_EQ(MessageBoxW(nullptr, PLATFORM_WIDE("x"), PLATFORM_WIDE("y"), MB_YESNO), 0);
    EXPECT_GE(utc_now()[0], 2024) << "the machine's own clock again";
    EXPECT_EQ(SetTimer(nullptr, 1011, 1000, record_a), first_id) << "identifiers start afresh";
}

#if defined(_WIN32)

// Not inlined: the compiler may take an import's address once per function, as it never changes
// while the program runs but for a redirection.
[[gnu::noinline]] DWORD reported_build() {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
    return info.dwBuildNumber;
}

// Stands outside the `substitute` fixture, so it resets the substitute itself, before and after.
TEST(substitute_imports, lead_the_five_calls_to_the_substitute_and_back_to_the_system) {
    OSVERSIONINFOEXW set{};
    set.dwPlatformId = 2;
    set.dwBuildNumber = 1234;
    platform_control::reset();
    platform_control::set_os_version(set);
    // Asked while the substitute already holds build 1234: until the imports are redirected, the
    // answer still comes from the system.
    const DWORD system_build = reported_build();
    ASSERT_NE(system_build, 1234u);
    {
        // The redirection lasts as long as this object; the end of the block takes it back, which
        // the check after it relies on.
        const platform_control::substitute_imports own(GetModuleHandleW(nullptr));
        EXPECT_EQ(own.redirected(), 5u) << "this program calls each of the five";
        EXPECT_EQ(reported_build(), 1234u);
        EXPECT_EQ(MessageBoxW(nullptr, L"Reset?", L"Title", MB_YESNO), 0) << "no handler";
    }
    EXPECT_EQ(reported_build(), system_build);
    platform_control::reset();
}

#endif

}  // namespace
