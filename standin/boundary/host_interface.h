#pragma once
// The host's interface object that the module receives at its entry point and keeps.

#include <thread>

#include "host_api.h"
#include "host_state.h"
#include "service_registry.h"

namespace tallyscope::standin {

class host_interface final : public foobar2000_api {
  public:
    // The thread that constructs it is the host's main thread.
    host_interface(const service_registry& services, const host_state& settings);

    std::size_t service_count(const GUID& class_guid) override;
    bool service_create(service_ptr& out, const GUID& class_guid, std::size_t index) override;
    bool is_main_thread() override;
    const char* get_profile_path() override;
    bool is_portable_mode_enabled() override;

  private:
    const service_registry& services_;
    const host_state& settings_;
    std::thread::id main_thread_;
};

}  // namespace tallyscope::standin
