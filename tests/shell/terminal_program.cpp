/*
 * Drives a child program through a terminal and matches what it writes. Output is only ever
 * appended to seen_, and consumed_ marks how far the test has got in it: expect() searches from
 * there and moves it past the match, while settle() moves it to the end. prompt() builds on
 * expect(), and enter() on prompt() and type(). The waiting methods work against a deadline, and a
 * failed wait prints the last output.
 */
#include "terminal_program.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tallyscope::testing {

using namespace std::chrono_literals;

namespace {

// A function, because the options must be complete in the constructor's initializer list, where
// process_ is made.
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
    // A read may return early with a little output, so each round asks for the time that is left.
    for (auto now = std::chrono::steady_clock::now(); now < end;
         now = std::chrono::steady_clock::now())
        if (!read_some(std::chrono::duration_cast<std::chrono::milliseconds>(end - now))) break;
    consumed_ = seen_.size();
}

void terminal_program::type(std::string_view keys) { EXPECT_NO_THROW(process_.write(keys)); }

bool terminal_program::enter(std::string_view line) {
    // This consumes a prompt. After calling prompt() itself, a test must go on with type(), since
    // enter() would wait for another one.
    if (!prompt()) return false;
    type(std::string(line) + "\r");
    return true;
}

bool terminal_program::prompt(std::string_view text, std::chrono::milliseconds within) {
    // Taken before expect(), so that both waits share the one limit.
    const auto end = std::chrono::steady_clock::now() + within;
    if (!expect(text, within)) return false;
    for (;;) {
        if (process_.terminal_takes_keys()) return true;
        if (std::chrono::steady_clock::now() >= end || !read_some(5ms)) {
            show_tail("the line editor did not take the terminal after \"" + std::string(text) +
                      "\"");
            return false;
        }
    }
}

bool terminal_program::expect(std::string_view text, std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        // The search starts again from consumed_ after each read, so a text that arrives in two
        // pieces is still found. A failure leaves consumed_ where it was.
        const auto found = seen_.find(text, consumed_);
        if (found != std::string::npos) {
            consumed_ = found + text.size();
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left <= 0ms || !read_some(left)) {
            show_tail("\"" + std::string(text) + "\" did not come");
            return false;
        }
    }
}

void terminal_program::show_tail(const std::string& what) const {
    // What the program showed last, controls made visible, so that a failure says where it was.
    constexpr std::size_t shown = 1500;
    std::string tail;
    for (const char c : seen_.substr(seen_.size() > shown ? seen_.size() - shown : 0)) {
        // Unsigned, because a plain char may be negative from 0x80 up and would then pass for a
        // control. Escape, 0x1b, gives the digits 1 and b and shows as \x1b.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            tail += "\\n\n";
        } else if (byte < 0x20 || byte == 0x7f) {
            static constexpr char digits[] = "0123456789abcdef";
            tail += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
        } else {
            tail += c;
        }
    }
    std::cerr << "terminal_program: " << what << "; the terminal's last " << shown
              << " bytes (consumed up to " << consumed_ << " of " << seen_.size() << "):\n"
              << tail << "\n";
}

std::optional<int> terminal_program::exit_status(std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        // Asked before the deadline is checked, so a program that has already ended is reported
        // even with no time left.
        if (const auto status = process_.wait_exit(0ms)) return status;
        if (std::chrono::steady_clock::now() >= end) {
            show_tail("the program did not end");
            return std::nullopt;
        }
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
