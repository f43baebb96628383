#pragma once
// How a host finds a module: one exported function returns the module's table of entry
// functions.
// The rules of the contract (one thread, static single instances, who owns which text) stand at
// the head of sdk.h.

#include <cstdint>

#include "host_api.h"
#include "service.h"
#include "stream.h"

class foobar2000_client {
  public:
    // The version of this table that a host and a module must agree on.
    static constexpr std::uint32_t version = 76;

    virtual std::uint32_t get_version() = 0;
    virtual service_factory_base* get_service_list() = 0;
    virtual void get_config(stream_writer& stream, abort_callback& abort) = 0;
    virtual void set_config(stream_reader& stream, abort_callback& abort) = 0;
    virtual void set_library_path(const char* path, const char* name) = 0;
    virtual void services_init(bool available) = 0;
    virtual bool is_debug() = 0;

  protected:
    ~foobar2000_client() = default;
};

// The exported entry point's name and type; the second argument is the module's instance handle.
inline constexpr const char foobar2000_get_interface_name[] = "foobar2000_get_interface";
extern "C" {
typedef foobar2000_client* (*foobar2000_get_interface_t)(foobar2000_api* api, void* instance);
}
