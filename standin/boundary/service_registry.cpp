/*
 * Keeps two maps from class GUID to services, one for the host and one for the loaded module, and
 * presents them as a single indexed list per class. count and create both go through host_of_class
 * and module_of_class, so they agree on which indexes exist.
 */
#include "service_registry.h"

#include <algorithm>

namespace tallyscope::standin {

void service_registry::add_host_service(const GUID& class_guid, service_base& service) {
    host_[class_guid].push_back(&service);
}

void service_registry::offer_host_services(const GUID& class_guid, bool offered) {
    if (offered)
        withheld_.erase(class_guid);
    else
        withheld_.insert(class_guid);
}

// A withheld class reads as empty while its entries stay in host_, so offering it again brings
// them back in the same order.
const std::vector<service_base*>& service_registry::host_of_class(const GUID& class_guid) const {
    static const std::vector<service_base*> none;
    const auto found = host_.find(class_guid);
    return found == host_.end() || withheld_.count(class_guid) ? none : found->second;
}

void service_registry::take_module_services(service_factory_base* list_head) {
    module_.clear();
    std::vector<service_factory_base*> walked;
    for (service_factory_base* factory = list_head; factory; factory = factory->get_next())
        walked.push_back(factory);
    std::reverse(walked.begin(), walked.end());
    // Positions run across the whole list, not per class: factories registered A, B, A get 0, 1,
    // 2, and the first class holds 0 and 2.
    for (std::size_t position = 0; position < walked.size(); ++position)
        module_[walked[position]->get_class_guid()].push_back({walked[position], position});
}

void service_registry::drop_module_services() { module_.clear(); }

const std::vector<service_registry::module_entry>& service_registry::module_of_class(
    const GUID& class_guid) const {
    static const std::vector<module_entry> none;
    const auto found = module_.find(class_guid);
    return found == module_.end() ? none : found->second;
}

std::size_t service_registry::count(const GUID& class_guid) const {
    return host_of_class(class_guid).size() + module_of_class(class_guid).size();
}

bool service_registry::create(service_ptr& out, const GUID& class_guid, std::size_t index) const {
    out.release();
    const auto& host = host_of_class(class_guid);
    if (index < host.size()) {
        out = host[index];
        return true;
    }
    // With two host services, index 3 becomes 1, the module's second.
    index -= host.size();
    const auto& module = module_of_class(class_guid);
    if (index >= module.size()) return false;
    module[index].factory->instance_create(out);
    // An empty result from the factory counts as failure.
    return static_cast<bool>(out);
}

}  // namespace tallyscope::standin
