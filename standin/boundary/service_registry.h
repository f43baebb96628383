#pragma once
// Every service the host hands out by class GUID: its own, registered once, and those of the
// loaded module, taken from the module's service list. A module's list runs from its last factory
// back to its first; the registry keeps the module's services in registration order.

#include <cstddef>
#include <map>
#include <set>
#include <vector>

#include "service.h"

namespace tallyscope::standin {

class service_registry {
  public:
    void add_host_service(const GUID& class_guid, service_base& service);
    // Takes the host's own services of a class out of the registry, or puts them back, as a host
    // that lacks them would be.
    void offer_host_services(const GUID& class_guid, bool offered);
    // Walks the module's list; replaces the services of any module taken before.
    void take_module_services(service_factory_base* list_head);
    void drop_module_services();

    std::size_t count(const GUID& class_guid) const;
    // The host's own services of the class come first, then the module's.
    bool create(service_ptr& out, const GUID& class_guid, std::size_t index) const;

    // A service of the module and its place in the module's registration order.
    template <class T>
    struct registered {
        service_ptr_t<T> service;
        std::size_t position;
    };

    // The module's services of interface T, in registration order.
    template <class T>
    std::vector<registered<T>> module_services() const {
        std::vector<registered<T>> result;
        for (const auto& entry : module_of_class(T::class_guid)) {
            service_ptr service;
            entry.factory->instance_create(service);
            if (service) result.push_back({static_cast<T*>(service.get()), entry.position});
        }
        return result;
    }

  private:
    struct module_entry {
        service_factory_base* factory;
        std::size_t position;
    };
    const std::vector<module_entry>& module_of_class(const GUID& class_guid) const;

    const std::vector<service_base*>& host_of_class(const GUID& class_guid) const;

    std::map<GUID, std::vector<service_base*>> host_;
    std::set<GUID> withheld_;
    std::map<GUID, std::vector<module_entry>> module_;
};

}  // namespace tallyscope::standin
