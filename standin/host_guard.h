#pragma once
// Runs one operation of the module the way a host does: a failure of the host's own kind ends the
// operation and is reported on standard error, and the host goes on. Anything else that escapes
// the module is a fault of the module; it is reported the same way and counted.

#include <exception>
#include <string>
#include <string_view>

#include "exceptions.h"
#include "host_output.h"

namespace tallyscope::standin {

class host_guard {
  public:
    explicit host_guard(host_output& output) : output_(output) {}

    // Returns true when `operation` ran to its end.
    template <class Operation>
    bool run(std::string_view name, Operation&& operation) {
        try {
            operation();
            return true;
        } catch (const host_exception& failure) {
            report(name, failure.what(), false);
        } catch (const std::exception& failure) {
            report(name, failure.what(), true);
        } catch (...) {
            report(name, "an exception of unknown type", true);
        }
        return false;
    }

    // Says that the module broke a rule of the contract, and counts it.
    void module_fault(std::string_view text);
    unsigned module_faults() const noexcept { return faults_; }
    host_output& output() const noexcept { return output_; }

  private:
    void report(std::string_view name, std::string_view reason, bool fault);

    host_output& output_;
    unsigned faults_ = 0;
};

}  // namespace tallyscope::standin
