#pragma once
// Runs one check on a fuzz input. A broken rule ends the run as a crash would, so that libFuzzer
// keeps the input and reports it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace tallyscope::reliability {

inline int stop_on(const std::string& broken) {
    if (broken.empty()) return 0;
    std::fprintf(stderr, "broken rule: %s\n", broken.c_str());
    std::abort();
}

inline int run_check(const std::uint8_t* data, std::size_t size,
                     std::string (*check)(std::span<const std::uint8_t>)) {
    return stop_on(check({data, size}));
}

// For the checks that read the input as text.
inline int run_check(const std::uint8_t* data, std::size_t size,
                     std::string (*check)(std::string_view)) {
    return stop_on(check({reinterpret_cast<const char*>(data), size}));
}

}  // namespace tallyscope::reliability
