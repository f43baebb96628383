#include "module_edge.h"

#include "host_failure_sink.h"

namespace tallyscope {

void module_edge::hand_to_host(const char* message, failure_origin origin) const noexcept {
    try {
        services_.get_single<host_failure_sink>()->on_failure(message, origin);
        return;
    } catch (...) {
        // No sink, or several: the console is the host's other ear.
    }
    try {
        services_.console_print(message);
    } catch (...) {
        // Neither can be told, and the operation has ended all the same.
    }
}

}  // namespace tallyscope
