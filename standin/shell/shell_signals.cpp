#include "shell_signals.h"

#include <signal.h>

#include <csignal>
#include <iterator>

namespace tallyscope::standin {

namespace {

volatile std::sig_atomic_t end_requested = 0;
volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t size_changed = 0;

extern "C" void on_ending_signal(int) { end_requested = 1; }
extern "C" void on_interrupt_signal(int) { interrupted = 1; }
extern "C" void on_resize_signal(int) { size_changed = 1; }

struct taken_signal {
    int number;
    void (*handler)(int);
};
constexpr taken_signal taken_signals[] = {
    {SIGINT, on_interrupt_signal},
    {SIGHUP, on_ending_signal},
    {SIGTERM, on_ending_signal},
    {SIGWINCH, on_resize_signal},
};

struct sigaction earlier[std::size(taken_signals)];

}  // namespace

shell_signals::shell_signals(bool interrupt_cancels) {
    end_requested = 0;
    interrupted = 0;
    size_changed = 0;
    for (std::size_t i = 0; i < std::size(taken_signals); ++i) {
        struct sigaction action {};
        action.sa_handler = taken_signals[i].handler;
        if (taken_signals[i].number == SIGINT && !interrupt_cancels)
            action.sa_handler = on_ending_signal;
        sigemptyset(&action.sa_mask);
        // The waits for input or time are poll(), which a signal ends at once whatever the flags;
        // SA_RESTART makes every other call that the signal comes in the middle of go on: a
        // write to the terminal (the line editor's too) that a Ctrl-C interrupts would otherwise
        // fail, and the session end with a write error.
        action.sa_flags = SA_RESTART;
        sigaction(taken_signals[i].number, &action, &earlier[i]);
    }
}

shell_signals::~shell_signals() {
    for (std::size_t i = 0; i < std::size(taken_signals); ++i)
        sigaction(taken_signals[i].number, &earlier[i], nullptr);
}

bool shell_signals::ending() noexcept { return end_requested != 0; }

bool shell_signals::take_interrupted() noexcept {
    if (!interrupted) return false;
    interrupted = 0;
    return true;
}

bool shell_signals::take_resized() noexcept {
    if (!size_changed) return false;
    size_changed = 0;
    return true;
}

}  // namespace tallyscope::standin
