#pragma once
// The one loop of a session in real time (`standin shell` and `standin follow`). It owns what
// such a session waits for, in one poll: the input (the terminal, a pipe or a file), the
// descriptors of its sources (a bus connection) with their own timeouts, the signals, and host
// time, a second of which falls due one real second after the one before, counted from the start.
// Whenever a wait ends it does the sources' work, the save that is due (every so many seconds,
// when asked) and lets the seconds that are due pass, on the main thread and never during a
// command, except while a confirmation box waits for its answer, as the host's message loop goes
// on while a box is open. `wait N` waits through let_second_pass.
//
// Signals are read from a signalfd: they are blocked while the loop lives, so that they never cut
// a call short (a blocking call on the bus, a write) and none is lost between a check and a wait.
// The loop is made before the session starts a thread (the history's writer, a worker, the
// module's), so that each thread inherits the block and none takes a signal by its default action.
// A hang-up (SIGHUP) and SIGTERM end the session; so does Ctrl-C (SIGINT) unless it interrupts
// (at a terminal: the line being typed, a wait, a question). A change of the terminal's size
// (SIGWINCH) is passed on to the wait that reads the input. A failure ends the session too, and is
// returned as its status: nothing raises a signal.

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "command_failed.h"
#include "time_source.h"

namespace tallyscope::standin {

class host_session;

// A wait that Ctrl-C stopped.
class wait_interrupted final : public command_failed {
  public:
    wait_interrupted() : command_failed("stopped by Ctrl-C") {}
};

// A descriptor to wait for, with its poll events; a negative descriptor is none.
struct watched_descriptor {
    int fd = -1;
    short events = 0;
};

// How a wait for the input ended.
enum class wait_end {
    input,        // the input is ready to be read
    idle,         // the work due was done: the reader may draw again and wait on
    interrupted,  // Ctrl-C interrupted
    resized,      // the terminal's size changed
    ending,       // the session ends
};

class session_loop final : public time_source {
  public:
    // Something else the session waits for and serves.
    struct source {
        std::function<watched_descriptor()> watched;
        // Milliseconds until it has work due without its descriptor; negative: none.
        std::function<int()> due_in;
        // Its work, done whenever a wait ends.
        std::function<void()> work;
    };

    // Takes the signals and becomes the host's time; `interrupt_cancels`: Ctrl-C interrupts
    // rather than ends the session. The destructor gives the signals back.
    session_loop(host_session& session_host, bool interrupt_cancels);
    ~session_loop();
    session_loop(const session_loop&) = delete;
    session_loop& operator=(const session_loop&) = delete;

    void add_source(source added) { sources_.push_back(std::move(added)); }
    // The store is saved every `interval` while the module runs, counted from now.
    void save_every(std::chrono::steady_clock::duration interval);

    // Waits until `input` (negative: none) can be read or a signal comes, doing the work that
    // falls due meanwhile.
    wait_end wait_for_input(int input);
    // Forgets a Ctrl-C that came while nothing was being read: it has nothing left to interrupt.
    void forget_interrupt();

    // Waits until the next second is due (at once when it is), then lets it pass. When the
    // session ends meanwhile: command_failed; when Ctrl-C interrupts: wait_interrupted. No second
    // passes then. The sources are not served during such a wait: a command runs.
    void let_second_pass() override;

    // Does the work that is due now, as at the end of a wait: the seconds', then the sources'
    // and the save's.
    void catch_up();

    // True once a signal or a failure ends the session.
    bool ending() const noexcept { return ending_; }
    // Ends the session after a failure that the caller has reported: the session's status is 1.
    void end_failed() noexcept { ending_ = failed_ = true; }
    bool failed() const noexcept { return failed_; }

    // Ends the module, if it runs, which saves the store.
    void quit();

  private:
    using clock = std::chrono::steady_clock;

    // Milliseconds until the next second falls due; 0 when one is due now.
    int milliseconds_to_next() const;
    // The longest the next wait may take: to the next second, save or source's own timeout.
    int wait_limit() const;
    // Takes the signals that came; true when one did.
    bool take_signals();

    host_session& host_;
    time_source& host_time_;
    bool interrupt_cancels_;
    struct signal_mask;  // the signals blocked before the loop took them
    std::unique_ptr<signal_mask> earlier_mask_;
    int signals_ = -1;  // the signalfd
    std::vector<source> sources_;
    clock::time_point next_second_;
    clock::duration save_interval_{};
    clock::time_point next_save_ = clock::time_point::max();
    bool ending_ = false;
    bool failed_ = false;
    bool interrupted_ = false;
    bool resized_ = false;
};

}  // namespace tallyscope::standin
