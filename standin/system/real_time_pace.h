#pragma once
// Host time that keeps pace with real time, where the system's seconds are virtual: a second of
// host time falls due one real second after the one before, counted from the first.

#include <chrono>

#include "time_source.h"

namespace tallyscope::standin {

class real_time_pace final : public time_source {
  public:
    // `host_time` is what a second of host time does: the host's operating system.
    explicit real_time_pace(time_source& host_time) : host_time_(host_time) {}

    // Sleeps until the second is due, then lets it pass.
    void let_second_pass() override;

  private:
    using clock = std::chrono::steady_clock;

    time_source& host_time_;
    clock::time_point next_ = clock::now() + std::chrono::seconds(1);
};

}  // namespace tallyscope::standin
