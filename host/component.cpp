/*
 * Hands the host the entry table and serves its calls. Each call on the table runs inside the
 * owner's boundary and works on the owner's config, services, strings or service list; attach
 * works outside it.
 */
#include "component.h"

namespace tallyscope {

foobar2000_client& component::attach(foobar2000_api* api, void* instance) noexcept {
    services.set_api(api);
    module_instance = instance;
    return client_;
}

std::uint32_t component::entry_table::get_version() {
    return owner_.boundary.run([] { return foobar2000_client::version; });
}

service_factory_base* component::entry_table::get_service_list() {
    return owner_.boundary.run([this] { return owner_.service_list; });
}

void component::entry_table::get_config(stream_writer& stream, abort_callback& abort) {
    owner_.boundary.run([&] { owner_.config.save(stream, abort); });
}

void component::entry_table::set_config(stream_reader& stream, abort_callback& abort) {
    owner_.boundary.run([&] { owner_.config.restore(stream, abort); });
}

void component::entry_table::set_library_path(const char* path, const char* name) {
    // Null becomes an empty string, since assigning a null pointer to std::string is undefined.
    // The version and validator objects hold references to these strings, so they see new values
    // at once.
    owner_.boundary.run([&] {
        owner_.module_path = path ? path : "";
        owner_.module_name = name ? name : "";
    });
}

void component::entry_table::services_init(bool available) {
    owner_.boundary.run([&] { owner_.services.set_available(available); });
}

bool component::entry_table::is_debug() {
    return owner_.boundary.run([] { return false; });
}

}  // namespace tallyscope
