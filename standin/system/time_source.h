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

  protected:
    ~time_source() = default;
};

}  // namespace tallyscope::standin
