/*
 * Turns failures into "host: " messages on the output and counts those that are the module's own.
 */
#include "host_guard.h"

namespace tallyscope::standin {

void host_guard::module_fault(std::string_view text) {
    ++faults_;
    output_.message("host: " + std::string(text));
}

void host_guard::report(std::string_view name, std::string_view reason, bool fault) {
    if (fault) {
        // module_fault adds the "host: " prefix and the count, so neither is done here.
        module_fault(std::string(name) +
                     " failed with an error that is not the host's: " + std::string(reason));
        return;
    }
    output_.message("host: " + std::string(name) + " failed: " + std::string(reason));
}

}  // namespace tallyscope::standin
