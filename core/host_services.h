#pragma once
// What the component needs of the host, operation by operation. Services are looked up by class
// GUID at each use and released after it; a lookup that fails raises the host's own error, which
// ends the operation in progress.

#include <cstddef>
#include <string>
#include <string_view>

#include "exceptions.h"
#include "host_api.h"
#include "metadb.h"
#include "service.h"

namespace tallyscope {

class host_services {
  public:
    // The host's interface object, from the entry point.
    void set_api(foobar2000_api* api) noexcept { api_ = api; }
    foobar2000_api* api() const noexcept { return api_; }
    // The services-available switch that the host sets and clears.
    void set_available(bool available) noexcept { available_ = available; }
    bool available() const noexcept { return available_ && api_ != nullptr; }

    // The one service of class T; "Service not found" when there is none, "Service duplicated"
    // when there are several.
    template <class T>
    service_ptr_t<T> get_single() const {
        return service_ptr_t<T>(static_cast<T*>(single(T::class_guid).get()));
    }
    // The extension Ext asked of the one service of class T; "Service extension not found" when
    // that service does not offer it.
    template <class T, class Ext>
    service_ptr_t<Ext> get_extension() const {
        auto base = get_single<T>();
        auto ext = service_query_t<Ext>(base.get());
        if (!ext) throw exception_service_extension_not_found();
        return ext;
    }

    // True on the host's main thread, and whenever services are not available.
    bool is_main_thread() const;
    // Hands one line to every console receiver; does nothing while services are not available.
    void console_print(std::string_view line) const;
    // The running host's version text.
    std::string version_text() const;
    std::string profile_path() const;
    bool is_portable_mode() const;
    // The host's boolean setting whose config_object carries `setting`: one byte read as a bool,
    // `default_value` when it cannot be read. "Service not found" when no object has that GUID.
    bool host_setting(const GUID& setting, bool default_value = false) const;
    bool is_playing() const;
    bool is_paused() const;
    bool stop_after_current() const;
    std::size_t playback_order() const;
    // Compiles `script`; when it does not compile, compiles "%filename%" instead; when that fails
    // too, raises the host's "Bug check".
    static titleformat_object_ptr compile_script(titleformat_compiler& compiler,
                                                 const char* script);

  private:
    service_ptr single(const GUID& class_guid) const;
    foobar2000_api& api_or_throw() const;

    foobar2000_api* api_ = nullptr;
    bool available_ = false;
};

}  // namespace tallyscope
