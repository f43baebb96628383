#pragma once
// A broken rule ends the fuzzing run as a crash would, so that libFuzzer keeps the input.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tallyscope::reliability {

inline void stop_on(const std::string& broken) {
    if (broken.empty()) return;
    std::fprintf(stderr, "broken rule: %s\n", broken.c_str());
    std::abort();
}

}  // namespace tallyscope::reliability
