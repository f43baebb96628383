#pragma once
// The host's own interface object, handed to a module's entry point and kept for the module's life.

#include <cstddef>

#include "service.h"

class foobar2000_api {
  public:
    // Number of services registered under the class GUID.
    virtual std::size_t service_count(const GUID& class_guid) = 0;
    // Sets `out` to the service number `index` of the class; false when there is none. The
    // service_base handed out is that of an object of the class, so a static_cast to the class
    // interface reaches it.
    virtual bool service_create(service_ptr& out, const GUID& class_guid, std::size_t index) = 0;
    virtual bool is_main_thread() = 0;
    // UTF-8 path of the host's profile folder.
    virtual const char* get_profile_path() = 0;
    virtual bool is_portable_mode_enabled() = 0;

  protected:
    ~foobar2000_api() = default;
};
