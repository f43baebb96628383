#include "session_loop.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>

#include "host_session.h"

namespace tallyscope::standin {

namespace {

struct signal_row {
    int number;
    // What it does: end the session, interrupt (when Ctrl-C interrupts), or tell of a resize.
    enum class meaning { ends, interrupts, resizes } does;
};
constexpr signal_row signal_rows[] = {
    {SIGINT, signal_row::meaning::interrupts},
    {SIGHUP, signal_row::meaning::ends},
    {SIGTERM, signal_row::meaning::ends},
    {SIGWINCH, signal_row::meaning::resizes},
};

sigset_t taken_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const auto& row : signal_rows) sigaddset(&set, row.number);
    return set;
}

}  // namespace

struct session_loop::signal_mask {
    sigset_t set;
};

session_loop::session_loop(host_session& session_host, bool interrupt_cancels)
    : host_(session_host),
      host_time_(session_host.system()),
      interrupt_cancels_(interrupt_cancels),
      earlier_mask_(std::make_unique<signal_mask>()),
      next_second_(clock::now() + std::chrono::seconds(1)) {
    const sigset_t taken = taken_signals();
    if (const int error = pthread_sigmask(SIG_BLOCK, &taken, &earlier_mask_->set))
        throw std::system_error(error, std::generic_category(), "cannot block the signals");
    signals_ = signalfd(-1, &taken, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signals_ < 0) {
        const int error = errno;
        pthread_sigmask(SIG_SETMASK, &earlier_mask_->set, nullptr);
        throw std::system_error(error, std::generic_category(), "cannot read the signals");
    }
    host_.set_time_source(*this);
}

session_loop::~session_loop() {
    // Signals that came after the last wait go with the loop, rather than end the program by
    // their default action once they are no longer blocked.
    take_signals();
    close(signals_);
    pthread_sigmask(SIG_SETMASK, &earlier_mask_->set, nullptr);
    host_.set_time_source(host_time_);
}

void session_loop::save_every(clock::duration interval) {
    save_interval_ = interval;
    next_save_ = clock::now() + interval;
}

int session_loop::milliseconds_to_next() const {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(next_second_ - clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, 1000));
}

int session_loop::wait_limit() const {
    int limit = milliseconds_to_next();
    if (next_save_ != clock::time_point::max()) {
        const auto to_save =
            std::chrono::ceil<std::chrono::milliseconds>(next_save_ - clock::now()).count();
        limit = std::min<int>(limit, static_cast<int>(std::max<decltype(to_save)>(to_save, 0)));
    }
    for (const auto& each : sources_) {
        const int own = each.due_in ? each.due_in() : -1;
        if (own >= 0) limit = std::min(limit, own);
    }
    return limit;
}

bool session_loop::take_signals() {
    bool any = false;
    signalfd_siginfo taken{};
    while (read(signals_, &taken, sizeof taken) == static_cast<ssize_t>(sizeof taken)) {
        any = true;
        for (const auto& row : signal_rows) {
            if (static_cast<int>(taken.ssi_signo) != row.number) continue;
            switch (row.does) {
                case signal_row::meaning::interrupts:
                    (interrupt_cancels_ ? interrupted_ : ending_) = true;
                    break;
                case signal_row::meaning::ends:
                    ending_ = true;
                    break;
                case signal_row::meaning::resizes:
                    resized_ = true;
                    break;
            }
        }
    }
    return any;
}

void session_loop::catch_up() {
    // The seconds due pass before the sources are served. A source's news wakes the wait as it
    // comes, so after a usual wait the two orders are one; after a wait that ran long (a machine
    // too busy to run the session), what came meanwhile is taken once the host's time has caught
    // up: a track that the player ended or looped meanwhile has played its seconds to there,
    // rather than being cut short (or taken for a seek back) by seconds not passed yet.
    while (milliseconds_to_next() == 0 && !ending_) host_.let_seconds_pass(1);
    for (const auto& each : sources_)
        if (each.work) each.work();
    if (clock::now() >= next_save_) {
        next_save_ = clock::now() + save_interval_;
        if (host_.running()) host_.save_store();
    }
}

wait_end session_loop::wait_for_input(int input) {
    for (;;) {
        take_signals();
        if (ending_) return wait_end::ending;
        if (std::exchange(interrupted_, false)) return wait_end::interrupted;
        if (std::exchange(resized_, false)) return wait_end::resized;
        std::vector<pollfd> ready = {{signals_, POLLIN, 0}, {input, POLLIN, 0}};
        for (const auto& each : sources_) {
            const watched_descriptor beside = each.watched ? each.watched() : watched_descriptor{};
            ready.push_back({beside.fd, beside.events, 0});
        }
        const int count = poll(ready.data(), ready.size(), wait_limit());
        if (count < 0 && errno != EINTR) {
            host_.output().message(std::string("standin: the session cannot wait for its input: ") +
                                   std::strerror(errno));
            end_failed();
            return wait_end::ending;
        }
        if (count > 0 && (ready[0].revents & POLLIN)) continue;  // a signal: taken first
        if (count > 0 && input >= 0 && (ready[1].revents & (POLLIN | POLLHUP | POLLERR)))
            return wait_end::input;
        catch_up();
        return wait_end::idle;
    }
}

void session_loop::forget_interrupt() {
    take_signals();
    interrupted_ = false;
}

void session_loop::let_second_pass() {
    for (int left = milliseconds_to_next(); left > 0; left = milliseconds_to_next()) {
        take_signals();
        if (ending_) throw command_failed("interrupted");
        if (std::exchange(interrupted_, false)) throw wait_interrupted();
        pollfd ready{signals_, POLLIN, 0};
        poll(&ready, 1, left);
    }
    host_time_.let_second_pass();
    next_second_ += std::chrono::seconds(1);
}

void session_loop::quit() {
    if (host_.running()) host_.quit();
}

}  // namespace tallyscope::standin
