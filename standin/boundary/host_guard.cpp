/*
 * Carries failures that the module hands in from the sink to the host's output. on_failure queues
 * each text, host_guard::run notices the pending flag once the operation returns, and
 * report_handed_in empties the queue and reports in order.
 */
#include "host_guard.h"

#include <utility>

namespace tallyscope::standin {

void host_failure_sink_host::on_failure(const char* message, failure_origin origin) noexcept {
    // Nothing may unwind into the module that calls this.
    try {
        std::lock_guard lock(mutex_);
        failures_.push_back({message ? message : "", origin});
        // Set under the same lock that take() holds to clear it, so the flag cannot be cleared
        // between the push and this store.
        pending_.store(true, std::memory_order_release);
    } catch (...) {
    }
}

std::vector<handed_failure> host_failure_sink_host::take() {
    if (!pending_.load(std::memory_order_acquire)) return {};
    std::lock_guard lock(mutex_);
    pending_.store(false, std::memory_order_relaxed);
    return std::exchange(failures_, {});
}

bool host_guard::report_handed_in(std::string_view name) {
    const auto failures = sink_.take();
    for (const auto& failure : failures) report(name, failure.text, failure.origin);
    return !failures.empty();
}

void host_guard::module_fault(std::string_view text) {
    ++faults_;
    output_.message("host: " + std::string(text));
}

void host_guard::report(std::string_view name, std::string_view reason, failure_origin origin) {
    // Only this origin adds to faults_; a host failure is just printed.
    if (origin == failure_origin::module) {
        module_fault(std::string(name) +
                     " failed with an error that is not the host's: " + std::string(reason));
        return;
    }
    output_.message("host: " + std::string(name) + " failed: " + std::string(reason));
}

}  // namespace tallyscope::standin
