#include "shell_signals.h"

#include <signal.h>

#include <csignal>
#include <iterator>

namespace tallyscope::standin {

namespace {

volatile std::sig_atomic_t end_requested = 0;
volatile std::sig_atomic_t size_changed = 0;

extern "C" void on_ending_signal(int) { end_requested = 1; }
extern "C" void on_resize_signal(int) { size_changed = 1; }

struct taken_signal {
    int number;
    void (*handler)(int);
};
constexpr taken_signal taken_signals[] = {
    {SIGINT, on_ending_signal},
    {SIGHUP, on_ending_signal},
    {SIGTERM, on_ending_signal},
    {SIGWINCH, on_resize_signal},
};

struct sigaction earlier[std::size(taken_signals)];

}  // namespace

shell_signals::shell_signals() {
    end_requested = 0;
    size_changed = 0;
    for (std::size_t i = 0; i < std::size(taken_signals); ++i) {
        struct sigaction action {};
        action.sa_handler = taken_signals[i].handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: a wait for input or time returns at once
        sigaction(taken_signals[i].number, &action, &earlier[i]);
    }
}

shell_signals::~shell_signals() {
    for (std::size_t i = 0; i < std::size(taken_signals); ++i)
        sigaction(taken_signals[i].number, &earlier[i], nullptr);
}

bool shell_signals::ending() noexcept { return end_requested != 0; }

bool shell_signals::take_resized() noexcept {
    if (!size_changed) return false;
    size_changed = 0;
    return true;
}

}  // namespace tallyscope::standin
