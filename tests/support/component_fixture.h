#pragma once
// What most tests start from: a fake host, the component's access to it with services available,
// and a fresh store, on the substitute operating system in a fresh state, so that no timer or
// clock setting carries over from another test. On Windows the test program's own imports of the
// system calls are pointed at the substitute for as long as the fixture lives.

#include "fake_host.h"
#include "fake_track.h"
#include "host_services.h"
#include "platform_control.h"
#include "store.h"
#include "substitute_system.h"

namespace tallyscope::testing {

struct component_fixture {
    component_fixture() {
        services.set_api(&host);
        services.set_available(true);
    }
    component_fixture(const component_fixture&) = delete;
    component_fixture& operator=(const component_fixture&) = delete;

    substitute_system system;
    fake_host host;
    host_services services;
    store tallies;
};

}  // namespace tallyscope::testing
