/*
 * Paces host time against the steady clock: a call sleeps until the stored due time, passes one
 * second to the wrapped time source, then moves the due time on.
 */
#include "shell_clock.h"

#include <poll.h>

#include <algorithm>

#include "command_failed.h"
#include "shell_signals.h"

namespace tallyscope::standin {

real_time_clock::real_time_clock(time_source& host_time)
    : host_time_(host_time), next_(clock::now() + std::chrono::seconds(1)) {}

int real_time_clock::milliseconds_to_next() const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next_ - clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, 1000));
}

void real_time_clock::let_second_pass() {
    for (int left = milliseconds_to_next(); left > 0; left = milliseconds_to_next()) {
        if (shell_signals::ending()) throw command_failed("interrupted");
        if (shell_signals::take_interrupted()) throw wait_interrupted();
        poll(nullptr, 0, left);  // returns early when a signal arrives
    }
    host_time_.let_second_pass();
    // Counted from the old due time, not from now, so lateness adds no drift: after a call 2.5 s
    // late, the next two do not wait.
    next_ += std::chrono::seconds(1);
}

}  // namespace tallyscope::standin
