#pragma once
// The processor time this thread has used, user and system, in seconds: what a measurement on a
// shared machine counts, since wall time there also counts the time spent waiting for a processor.

#include <time.h>

namespace tallyscope::bench {

inline double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace tallyscope::bench
