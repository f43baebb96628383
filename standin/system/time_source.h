#pragma once

#include <cstdint>

namespace tallyscope::standin {

// How host time passes, one second at a time: in a session script it is virtual and passes at
// once; an interactive session lets it pass in real time.
class time_source {
  public:
    virtual void let_second_pass() = 0;
    // Lets `seconds` pass in one go; the same ticks in the same order as that many single
    // seconds, only without returning between them.
    virtual void let_seconds_pass(std::uint64_t seconds) {
        for (std::uint64_t i = 0; i < seconds; ++i) let_second_pass();
    }

    // Called after each second of a run of seconds with its context; false stops the run there.
    using after_second = bool (*)(void* context);
    // Lets up to `seconds` pass one at a time, calling `after` after each; returns how many
    // passed. The same ticks in the same order as single seconds with `after` called after each,
    // only without returning between them.
    virtual std::uint64_t let_seconds_pass_while(std::uint64_t seconds, after_second after,
                                                 void* context) {
        for (std::uint64_t i = 1; i <= seconds; ++i) {
            let_second_pass();
            if (!after(context)) return i;
        }
        return seconds;
    }

  protected:
    ~time_source() = default;
};

}  // namespace tallyscope::standin
