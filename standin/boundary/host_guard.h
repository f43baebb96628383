#pragma once
// Runs one operation of the module the way a host does: a failure of the host's own kind ends the
// operation and is reported on standard error, and the host goes on. Anything else that escapes
// the module is a fault of the module; it is reported the same way and counted.
//
// A module that cannot let a failure unwind into the host (on Windows each side has its own
// unwinder) hands its text to the host's failure sink instead, saying whose failure it was; after
// the operation the host reports it exactly as that failure reaching it, in the same words and
// counted the same way, so a build that contains failures tells the user what one that lets
// them travel does.

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "exceptions.h"
#include "host_failure_sink.h"
#include "host_output.h"

namespace tallyscope::standin {

// Runs what the module asked of the host: the result of `operation`, or `failed` when the host
// could not do it. Nothing that the host raises may unwind into a module with an unwinder of its
// own.
template <class Result, class Operation>
Result answer_module(Result failed, Operation&& operation) noexcept {
    try {
        return operation();
    } catch (...) {
        return failed;
    }
}

// One failure that a module handed in.
struct handed_failure {
    std::string text;
    failure_origin origin;
};

class host_failure_sink_host final : public service_static<host_failure_sink> {
  public:
    void on_failure(const char* message, failure_origin origin) noexcept override;
    // The failures handed in since the last call, in order.
    std::vector<handed_failure> take();
    // True when failures were handed in since the last take().
    bool pending() const noexcept { return pending_.load(std::memory_order_acquire); }

  private:
    std::mutex mutex_;  // a menu command may run on a worker thread
    std::vector<handed_failure> failures_;
    // Read after every module call, so the common case of no failure takes no lock.
    std::atomic<bool> pending_{false};
};

class host_guard {
  public:
    explicit host_guard(host_output& output) : output_(output) {}

    // Returns true when `operation` ran to its end.
    template <class Operation>
    bool run(std::string_view name, Operation&& operation) {
        try {
            operation();
            return !sink_.pending() || !report_handed_in(name);
        } catch (const host_exception& failure) {
            report(name, failure.what(), failure_origin::host);
        } catch (const std::exception& failure) {
            report(name, failure.what(), failure_origin::module);
        } catch (...) {
            report(name, "an exception of unknown type", failure_origin::module);
        }
        return false;
    }

    // Says that the module broke a rule of the contract, and counts it.
    void module_fault(std::string_view text);
    unsigned module_faults() const noexcept { return faults_; }
    host_output& output() const noexcept { return output_; }
    // The sink the host registers for the module.
    host_failure_sink& failure_sink() noexcept { return sink_; }

  private:
    void report(std::string_view name, std::string_view reason, failure_origin origin);
    // Reports the failures the module handed in; true when there were any.
    bool report_handed_in(std::string_view name);

    host_output& output_;
    host_failure_sink_host sink_;
    unsigned faults_ = 0;
};

}  // namespace tallyscope::standin
