#include "module_boundary.h"

#include "host_failure_sink.h"

namespace tallyscope {

void module_edge::hand_to_host(const char* message) const noexcept {
    try {
        services_.get_single<host_failure_sink>()->on_failure(message);
    } catch (...) {
        // No sink, or several: the host cannot be told, and the operation has ended all the same.
    }
}

}  // namespace tallyscope
