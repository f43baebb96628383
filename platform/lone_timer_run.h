#pragma once
// A run of plain seconds of the substitute's host time, which a host may let pass in a loop of its
// own instead of the general queue: in each of them one timer alone falls due, at the second's
// end, and no other. The host asks for the run, then lets its seconds pass with
// pass_lone_timer_run, doing its own part of each second (the player's) in the same loop.

#include <cstdint>

#include "platform_control.h"

namespace platform_control {

// The substitute's host time and the end of the run of plain seconds it is in, side by side, so
// that a loop reaches both through one pointer.
struct lone_timer_clock {
    std::uint64_t now_ms = 0;
    // The end of the run's last second, in host time; 0 once a timer is set or killed, which
    // ends the run with the second in which it happens.
    std::uint64_t until_ms = 0;
};

struct lone_timer_run {
    // How many of the coming seconds are plain; 0 when the next one is not.
    std::uint64_t seconds = 0;
    // The timer that falls due at the end of each of them: its period is a second.
    TIMERPROC procedure = nullptr;
    UINT_PTR id = 0;
    // The host time, which the run moves on, and the run's end.
    lone_timer_clock* clock = nullptr;
    // The timer's next due time, which the run moves on; not used once the run has ended (the
    // timer may be gone).
    std::uint64_t* due_ms = nullptr;
};

// The run of plain seconds from now, at most `at_most` of them.
PLATFORM_API lone_timer_run lone_timer_ahead(std::uint64_t at_most);

// Lets the run's seconds pass one after another, each as advance_seconds(1) would let it pass,
// calling `second()` after each; stops after a second in which a timer was set or killed, or after
// which `second()` returned false. Returns the seconds that passed.
template <class Second>
std::uint64_t pass_lone_timer_run(const lone_timer_run& run, Second&& second) {
    // Locals, so that the timer's procedure, which may touch anything, cannot move them. Host
    // time and the run's end share one pointer, so that the loop needs few registers for itself
    // and leaves the rest to `second`.
    const TIMERPROC procedure = run.procedure;
    const UINT_PTR id = run.id;
    lone_timer_clock* const clock = run.clock;
    std::uint64_t* const due_ms = run.due_ms;
    const std::uint64_t start = clock->now_ms;
    std::uint64_t end = start;
    // The timer is due at each second's end, and host time moves there when it fires; a timer
    // that it sets falls due after that, so nothing else happens in the second.
    while (end < clock->until_ms) {
        end += 1000;
        clock->now_ms = end;
        *due_ms = end + 1000;
        procedure(nullptr, WM_TIMER, id, static_cast<DWORD>(end));
        if (!second()) break;
    }
    return (end - start) / 1000;
}

}  // namespace platform_control
