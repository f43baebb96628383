#pragma once
// What most tests start from: a fake host, the component's access to it with services available,
// and a fresh store. Where the substitute operating system exists its state is reset too, so that
// no timer or clock setting carries over from another test.

#include "fake_host.h"
#include "fake_track.h"
#include "host_services.h"
#include "store.h"

#if !defined(_WIN32)
#include "platform_control.h"
#endif

namespace tallyscope::testing {

struct component_fixture {
    component_fixture() {
#if !defined(_WIN32)
        platform_control::reset();
#endif
        services.set_api(&host);
        services.set_available(true);
    }
    ~component_fixture() {
#if !defined(_WIN32)
        platform_control::reset();
#endif
    }
    component_fixture(const component_fixture&) = delete;
    component_fixture& operator=(const component_fixture&) = delete;

    fake_host host;
    host_services services;
    store tallies;
};

}  // namespace tallyscope::testing
