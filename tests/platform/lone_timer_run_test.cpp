// Runs of plain seconds, which a host lets pass in a loop of its own, against the same seconds
// passing through the general queue: every timer fires with the same arguments at the same host
// time, the host's part of each second sees the same host time, and as many seconds pass. Each
// case also says how many of its seconds the runs take, so that a run refused where it could go,
// or taken where it cannot, shows.

#include "lone_timer_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "case_name.h"
#include "substitute_system.h"

namespace {

struct run_case {
    const char* name;
    // Host time when the timers are set, their periods (all with the procedure `tick`), and the
    // milliseconds that pass after that, before the seconds.
    std::uint64_t set_at_ms;
    std::vector<UINT> periods_ms;
    std::uint64_t then_ms;
    // The first timer's tick (counted from 1) that kills it, and the one after which a timer of
    // 700 ms is set; 0 for none.
    int tick_kills_at;
    int tick_sets_at;
    // The second whose host part sets a timer of 3000 ms, and the one after which it stops the
    // seconds; 0 for none.
    int second_sets_at;
    int second_stops_at;
    std::uint64_t seconds;
    // How many of the seconds pass in runs.
    std::uint64_t in_runs;
};

void PrintTo(const run_case& row, std::ostream* os) { *os << row.name; }

const run_case run_cases[] = {
    {"one_timer_of_a_second", 0, {1000}, 0, 0, 0, 0, 0, 5, 5},
    {"one_set_between_whole_seconds", 500, {1000}, 0, 0, 0, 0, 0, 4, 4},
    {"one_due_within_the_second", 0, {1000}, 500, 0, 0, 0, 0, 4, 0},
    // Due at 2500, 5000 and 7500: runs of 2, 1 and 1 seconds around the seconds it falls in.
    {"another_timer_ends_the_runs_before_it", 0, {1000, 2500}, 0, 0, 0, 0, 0, 6, 4},
    {"two_timers_of_a_second", 0, {1000, 1000}, 0, 0, 0, 0, 0, 4, 0},
    {"a_timer_of_a_quarter_second", 0, {250}, 0, 0, 0, 0, 0, 3, 0},
    {"no_timer", 0, {}, 0, 0, 0, 0, 0, 3, 0},
    {"the_tick_kills_its_timer", 0, {1000}, 0, 3, 0, 0, 0, 5, 3},
    {"the_tick_sets_another_timer", 0, {1000}, 0, 0, 2, 0, 0, 5, 2},
    // The new timer falls due at 5000 and 8000: runs of 2, 2 and 2 seconds.
    {"the_host_part_sets_a_timer", 0, {1000}, 0, 0, 0, 2, 0, 8, 6},
    {"the_host_part_stops_the_seconds", 0, {1000}, 0, 0, 0, 0, 3, 5, 3},
};

class lone_timer_run : public ::testing::TestWithParam<run_case> {};

// What the timers and the host's part do and saw, for the case being run.
const run_case* current = nullptr;
std::string seen;
UINT_PTR first_timer = 0;
int first_ticks = 0;
int seconds_passed = 0;
bool stopped = false;

void CALLBACK tick(HWND, UINT message, UINT_PTR id, DWORD time) {
    seen += "tick " + std::to_string(id) + (message == WM_TIMER ? "" : "?") + " at " +
            std::to_string(time) + " in " + std::to_string(platform_control::host_time_ms()) + "; ";
    if (id != first_timer) return;
    ++first_ticks;
    if (first_ticks == current->tick_kills_at) KillTimer(nullptr, id);
    if (first_ticks == current->tick_sets_at) SetTimer(nullptr, 0, 700, tick);
}

bool host_part(void*) {
    ++seconds_passed;
    seen += "second " + std::to_string(platform_control::host_time_ms()) + "; ";
    if (seconds_passed == current->second_sets_at) SetTimer(nullptr, 0, 3000, tick);
    stopped = seconds_passed == current->second_stops_at;
    return !stopped;
}

struct outcome {
    std::string seen;
    std::uint64_t passed;
    std::uint64_t host_time_ms;
    std::size_t timers_left;
};

// The case's timers set, then its seconds passing by `pass`, which returns how many passed.
template <class Pass>
outcome run(const run_case& c, Pass&& pass) {
    tallyscope::testing::substitute_system system;
    current = &c;
    seen.clear();
    first_ticks = 0;
    seconds_passed = 0;
    stopped = false;
    platform_control::advance_milliseconds(c.set_at_ms);
    first_timer = 0;
    for (const UINT period : c.periods_ms) {
        const UINT_PTR id = SetTimer(nullptr, 0, period, tick);
        if (!first_timer) first_timer = id;
    }
    platform_control::advance_milliseconds(c.then_ms);
    const std::uint64_t passed = pass(c.seconds);
    return {seen, passed, platform_control::host_time_ms(), platform_control::active_timer_count()};
}

TEST_P(lone_timer_run, passes_its_seconds_as_the_general_queue_does) {
    const run_case& c = GetParam();
    const outcome general = run(c, [](std::uint64_t seconds) {
        return platform_control::advance_seconds_while(seconds, host_part, nullptr);
    });
    std::uint64_t in_runs = 0;
    const outcome by_runs = run(c, [&in_runs](std::uint64_t seconds) {
        std::uint64_t left = seconds;
        while (left > 0 && !stopped) {
            const platform_control::lone_timer_run plain = platform_control::lone_timer_ahead(left);
            if (plain.seconds == 0) {
                left -= platform_control::advance_seconds_while(1, host_part, nullptr);
                continue;
            }
            const std::uint64_t passed =
                platform_control::pass_lone_timer_run(plain, [] { return host_part(nullptr); });
            EXPECT_GE(passed, 1u);
            EXPECT_LE(passed, plain.seconds);
            in_runs += passed;
            left -= passed;
        }
        return seconds - left;
    });
    EXPECT_EQ(by_runs.seen, general.seen);
    EXPECT_EQ(by_runs.passed, general.passed);
    EXPECT_EQ(by_runs.host_time_ms, general.host_time_ms);
    EXPECT_EQ(by_runs.timers_left, general.timers_left);
    EXPECT_EQ(in_runs, c.in_runs);
}

INSTANTIATE_TEST_SUITE_P(cases, lone_timer_run, ::testing::ValuesIn(run_cases),
                         tallyscope::testing::case_name{});

TEST(lone_timer_run_limits, a_run_is_at_most_the_seconds_asked_for_and_none_for_none) {
    tallyscope::testing::substitute_system system;
    SetTimer(nullptr, 0, 1000, tick);
    EXPECT_EQ(platform_control::lone_timer_ahead(7).seconds, 7u);
    EXPECT_EQ(platform_control::lone_timer_ahead(0).seconds, 0u);
}

}  // namespace
