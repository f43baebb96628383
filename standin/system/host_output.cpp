#include "host_output.h"

#include <cstdio>

namespace tallyscope::standin {

void stdio_output::console_line(std::string_view text) {
    std::lock_guard lock(mutex_);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

void stdio_output::message(std::string_view text) {
    std::lock_guard lock(mutex_);
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace tallyscope::standin
