// The module's one piece of state and its one exported function. The component is built when the
// module loads and destroyed when it unloads, so a reload starts from fresh state.

#include <type_traits>

#include "component.h"

namespace {
tallyscope::component the_component;
}

#if defined(_WIN32)
#define TALLYSCOPE_ENTRY_POINT
#else
#define TALLYSCOPE_ENTRY_POINT __attribute__((visibility("default")))
#endif

extern "C" TALLYSCOPE_ENTRY_POINT foobar2000_client* foobar2000_get_interface(foobar2000_api* api,
                                                                              void* instance) {
    return &the_component.attach(api, instance);
}

// The entry point must keep the type that hosts call it through.
static_assert(std::is_same_v<decltype(&foobar2000_get_interface), foobar2000_get_interface_t>);
