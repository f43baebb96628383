/*
 * Opens and closes a session's bookkeeping and advances its running time from a system timer.
 * on_init publishes the store in a file-level pointer before it creates the timer, the timer
 * procedure adds through that pointer, and on_quit stops the timer and withdraws it. The persisted
 * variables have to be restored before on_init, since a later restore would overwrite the session
 * counts it raises.
 */
#include "session_lifecycle.h"

#include "averages.h"
#include "reset_stamp.h"

namespace tallyscope {

namespace {

constexpr UINT_PTR requested_timer_id = 1011;
constexpr UINT tick_period_ms = 1000;

// The timer procedure receives nothing but the four system arguments, so the running session's
// store is the one place reachable from it. Only the main thread touches it.
store* ticking_store = nullptr;

}  // namespace

void CALLBACK on_clock_tick(HWND, UINT, UINT_PTR, DWORD) {
    if (!ticking_store) return;
    ticking_store->session_total_seconds += 1.0;
    ++ticking_store->cfg_total_seconds;
}

void stamp_never_stamped(store& tallies, const SYSTEMTIME& utc) noexcept {
    for (const auto& stamp : all_stamps)
        if (tallies.*stamp.year == 0) write_stamp(tallies, stamp, utc);
}

void record_host_version(store& tallies, std::string_view version) {
    tallies.host_version_text.assign(version);
    if (tallies.cfg_last_version.is_empty()) {
        tallies.cfg_last_version = version;
        tallies.cfg_version_history = version;
        tallies.cfg_installed_versions = 1;
    }
    // Also ends the first recording, where the block above has just made the two texts equal.
    if (tallies.cfg_last_version.view() == version) return;
    ++tallies.cfg_installed_versions;
    tallies.cfg_last_version = version;
    tallies.cfg_version_history += ", ";
    tallies.cfg_version_history += version;
}

void start::on_init() {
    ticking_store = &tallies_;
    // Without a window the system chooses the identifier itself, so the returned one, not the
    // requested one, must go to KillTimer.
    tallies_.timer_id = SetTimer(nullptr, requested_timer_id, tick_period_ms, &on_clock_tick);
    ++tallies_.cfg_sessions;
    ++tallies_.cfg_event_sessions;
    recompute_total_averages(tallies_);
    SYSTEMTIME now{};
    GetSystemTime(&now);
    stamp_never_stamped(tallies_, now);
    record_host_version(tallies_, services_.version_text());
}

void start::on_quit() {
    KillTimer(nullptr, static_cast<UINT_PTR>(tallies_.timer_id));
    // The comparison leaves the pointer alone when another store has been started since.
    if (ticking_store == &tallies_) ticking_store = nullptr;
}

}  // namespace tallyscope
