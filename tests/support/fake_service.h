#pragma once
// The base of every fake service: it counts the references it hands out, so a test can check that
// a lookup released what it took, and answers a query for its own interface.

#include "service.h"

namespace tallyscope::testing {

template <class Interface>
class fake_service : public Interface {
  public:
    int service_add_ref() noexcept override { return ++references; }
    int service_release() noexcept override { return --references; }
    bool service_query(service_base*& out, const GUID& guid) override {
        if (guid != Interface::class_guid) return false;
        out = static_cast<Interface*>(this);
        ++references;
        return true;
    }

    // References taken and not yet released; 0 when every user let go.
    int references = 0;
};

}  // namespace tallyscope::testing
