#include "terminal_program.h"

#include <gtest/gtest.h>

namespace tallyscope::testing {

using namespace std::chrono_literals;

namespace {

child_options in_terminal(const std::vector<std::string>& environment) {
    child_options options;
    options.terminal = true;
    options.environment["TERM"] = "xterm";
    add_variables(options.environment, environment);
    return options;
}

}  // namespace

terminal_program::terminal_program(const std::vector<std::string>& command,
                                   const std::vector<std::string>& environment)
    : process_(command, in_terminal(environment)) {}

void terminal_program::settle(std::chrono::milliseconds period) {
    const auto end = std::chrono::steady_clock::now() + period;
    for (auto now = std::chrono::steady_clock::now(); now < end;
         now = std::chrono::steady_clock::now())
        if (!read_some(std::chrono::duration_cast<std::chrono::milliseconds>(end - now))) break;
    consumed_ = seen_.size();
}

void terminal_program::type(std::string_view keys) { EXPECT_NO_THROW(process_.write(keys)); }

bool terminal_program::enter(std::string_view line) {
    if (!expect("standin> ")) return false;
    type(std::string(line) + "\r");
    return true;
}

bool terminal_program::expect(std::string_view text, std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        const auto found = seen_.find(text, consumed_);
        if (found != std::string::npos) {
            consumed_ = found + text.size();
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left <= 0ms || !read_some(left)) return false;
    }
}

std::optional<int> terminal_program::exit_status(std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        if (const auto status = process_.wait_exit(0ms)) return status;
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        // Keep the terminal drained, so that the program never blocks on a full one.
        read_some(50ms);
    }
}

bool terminal_program::read_some(std::chrono::milliseconds within) {
    const auto got = process_.read_some(within);
    if (!got) return false;  // the program has closed the terminal
    seen_ += *got;
    return true;
}

}  // namespace tallyscope::testing
