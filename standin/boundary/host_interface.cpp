/*
 * Answers the module's queries from the service registry and the host state. Both are held by
 * reference, so they must outlive this object.
 */
#include "host_interface.h"

namespace tallyscope::standin {

host_interface::host_interface(const service_registry& services, const host_state& settings)
    : services_(services), settings_(settings), main_thread_(std::this_thread::get_id()) {}

std::size_t host_interface::service_count(const GUID& class_guid) {
    return services_.count(class_guid);
}

bool host_interface::service_create(service_ptr& out, const GUID& class_guid, std::size_t index) {
    return services_.create(out, class_guid, index);
}

bool host_interface::is_main_thread() { return std::this_thread::get_id() == main_thread_; }

// Points into the host state's own string, so it stays valid only until profile_path changes.
const char* host_interface::get_profile_path() { return settings_.profile_path.c_str(); }

bool host_interface::is_portable_mode_enabled() { return settings_.portable_mode; }

}  // namespace tallyscope::standin
