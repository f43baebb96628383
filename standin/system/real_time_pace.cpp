#include "real_time_pace.h"

#include <thread>

namespace tallyscope::standin {

void real_time_pace::let_second_pass() {
    std::this_thread::sleep_until(next_);
    host_time_.let_second_pass();
    next_ += std::chrono::seconds(1);
}

}  // namespace tallyscope::standin
