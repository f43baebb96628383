/*
 * Keeps services by class GUID in two maps, one for the host's own and one for the module's
 * factories, and numbers the two as one sequence with the host's first. count gives the length of
 * that sequence, and create turns an index into a service, asking the factory where the index
 * falls among the module's.
 */
#include "service_registry.h"

#include <algorithm>

namespace tallyscope::standin {

void service_registry::add_host_service(const GUID& class_guid, service_base& service) {
    host_[class_guid].push_back(&service);
}

void service_registry::take_module_services(service_factory_base* list_head) {
    module_.clear();
    std::vector<service_factory_base*> walked;
    for (service_factory_base* factory = list_head; factory; factory = factory->get_next())
        walked.push_back(factory);
    // Position 0 goes to the tail of the list, so the factory at its head gets the highest
    // position.
    std::reverse(walked.begin(), walked.end());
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
    const auto host = host_.find(class_guid);
    return (host == host_.end() ? 0 : host->second.size()) + module_of_class(class_guid).size();
}

bool service_registry::create(service_ptr& out, const GUID& class_guid, std::size_t index) const {
    out.release();
    if (const auto host = host_.find(class_guid); host != host_.end()) {
        if (index < host->second.size()) {
            out = host->second[index];
            return true;
        }
        // With two host services, index 3 becomes 1 here, the module's second entry.
        index -= host->second.size();
    }
    const auto& module = module_of_class(class_guid);
    if (index >= module.size()) return false;
    module[index].factory->instance_create(out);
    return static_cast<bool>(out);
}

}  // namespace tallyscope::standin
