// A module that is not a proper one: its entry table has the version TABLE_VERSION, or, without
// WITH_ENTRY_POINT, it exports no entry point at all. The host must refuse both.

#include "entry.h"

#if defined(_WIN32)
#define TEST_MODULE_EXPORT __declspec(dllexport)
#else
#define TEST_MODULE_EXPORT __attribute__((visibility("default")))
#endif

#if defined(WITH_ENTRY_POINT)

namespace {

class other_client final : public foobar2000_client {
  public:
    std::uint32_t get_version() override { return TABLE_VERSION; }
    service_factory_base* get_service_list() override { return nullptr; }
    void get_config(stream_writer&, abort_callback&) override {}
    void set_config(stream_reader&, abort_callback&) override {}
    void set_library_path(const char*, const char*) override {}
    void services_init(bool) override {}
    bool is_debug() override { return false; }
};

other_client client;

}  // namespace

extern "C" TEST_MODULE_EXPORT foobar2000_client* foobar2000_get_interface(foobar2000_api*, void*) {
    return &client;
}

#else

extern "C" TEST_MODULE_EXPORT int not_an_entry_point() { return 0; }

#endif
