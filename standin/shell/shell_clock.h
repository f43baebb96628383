#pragma once
// Host time that keeps pace with real time, for the shell: a second of host time falls due one
// real second after the one before, counted from the start of the shell. The shell lets the seconds
// that are due pass between commands and while it waits for a key; `wait N` waits for N of them.
// Every second passes on the main thread, never during a command, except while a confirmation box
// waits for its answer, as the host's message loop goes on while a box is open.

#include <chrono>

#include "command_failed.h"
#include "time_source.h"

namespace tallyscope::standin {

// A wait that Ctrl-C stopped.
class wait_interrupted final : public command_failed {
  public:
    wait_interrupted() : command_failed("stopped by Ctrl-C") {}
};

class real_time_clock final : public time_source {
  public:
    // `host_time` is what a second of host time does: the host's operating system.
    explicit real_time_clock(time_source& host_time);

    // Milliseconds until the next second falls due; 0 when one is due now.
    int milliseconds_to_next() const;
    // Waits until the next second is due (at once when it is), then lets it pass. When a signal
    // asks the shell to end while it waits: command_failed; when Ctrl-C interrupts the wait:
    // wait_interrupted. No second passes then.
    void let_second_pass() override;

  private:
    using clock = std::chrono::steady_clock;

    time_source& host_time_;
    clock::time_point next_;
};

}  // namespace tallyscope::standin
