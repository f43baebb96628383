/*
 * Turns the component's questions about the host into calls on the host's interface object and on
 * the services it creates. A query that needs one service goes through single, which insists on
 * exactly one registered instance, while console output and host settings walk the instances of
 * their class by index. Services live in local smart pointers, so nothing is cached from one call
 * to the next. set_api has to come first for whatever goes through api_or_throw; console_print and
 * is_main_thread cope without it.
 */
#include "host_services.h"

#include "config_object.h"
#include "console.h"
#include "core_version_info.h"
#include "playback_control.h"
#include "playlist_manager.h"

namespace tallyscope {

namespace {

// Collects what a config_object writes, up to two bytes: enough to tell one byte from more.
class setting_bytes final : public stream_writer {
  public:
    // Bytes past the second are counted but not stored: a four-byte value gives a count of 4 and
    // stays inside the array.
    bool write(const void* buffer, std::size_t size, abort_callback&) noexcept override {
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        for (std::size_t i = 0; i < size; ++i) {
            if (count_ < sizeof first_) first_[count_] = bytes[i];
            ++count_;
        }
        return true;
    }
    std::size_t count() const noexcept { return count_; }
    unsigned char first() const noexcept { return first_[0]; }

  private:
    unsigned char first_[2]{};
    std::size_t count_ = 0;
};

}  // namespace

// Tests the pointer alone, not the availability switch, so calls through here still reach the host
// while the switch is off.
foobar2000_api& host_services::api_or_throw() const {
    if (!api_) throw exception_service_not_found();
    return *api_;
}

service_ptr host_services::single(const GUID& class_guid) const {
    auto& api = api_or_throw();
    const std::size_t count = api.service_count(class_guid);
    if (count == 0) throw exception_service_not_found();
    if (count > 1) throw exception_service_duplicated();
    service_ptr out;
    // get_single casts the result unchecked, so a failed or null creation has to become an
    // exception here.
    if (!api.service_create(out, class_guid, 0) || !out) throw exception_service_not_found();
    return out;
}

// available() includes the null test of api_, so it must be evaluated before the pointer is used.
bool host_services::is_main_thread() const { return !available() || api_->is_main_thread(); }

void host_services::console_print(std::string_view line) const {
    if (!available()) return;
    const std::size_t count = api_->service_count(console_receiver::class_guid);
    for (std::size_t i = 0; i < count; ++i) {
        service_ptr out;
        // A receiver that cannot be created is passed over, and the later ones still get the line.
        if (api_->service_create(out, console_receiver::class_guid, i) && out)
            static_cast<console_receiver*>(out.get())->print(line.data(), line.size());
    }
}

std::string host_services::version_text() const {
    // Copied while the service is still held: the text is the service's own.
    const auto info = get_extension<core_version_info, core_version_info_v2>();
    const char* text = info->get_version_as_text();
    // Building a std::string from a null pointer is undefined, hence the test.
    return text ? std::string(text) : std::string();
}

std::string host_services::profile_path() const {
    const char* path = api_or_throw().get_profile_path();
    return path ? std::string(path) : std::string();
}

bool host_services::is_portable_mode() const { return api_or_throw().is_portable_mode_enabled(); }

// The first object with the GUID decides and ends the search. One byte 02 reads as true; no byte,
// or two and more, gives default_value.
bool host_services::host_setting(const GUID& setting, bool default_value) const {
    auto& api = api_or_throw();
    const std::size_t count = api.service_count(config_object::class_guid);
    for (std::size_t i = 0; i < count; ++i) {
        service_ptr out;
        if (!api.service_create(out, config_object::class_guid, i) || !out) continue;
        const auto* object = static_cast<config_object*>(out.get());
        if (object->get_guid() != setting) continue;
        setting_bytes bytes;
        abort_callback_dummy abort;
        try {
            object->get_data(bytes, abort);
        } catch (const host_exception&) {
            return default_value;
        }
        return bytes.count() == 1 ? bytes.first() != 0 : default_value;
    }
    throw exception_service_not_found();
}

bool host_services::is_playing() const { return get_single<playback_control>()->is_playing(); }

bool host_services::is_paused() const { return get_single<playback_control>()->is_paused(); }

bool host_services::stop_after_current() const {
    return get_single<playback_control>()->get_stop_after_current();
}

std::size_t host_services::playback_order() const {
    return get_single<playlist_manager>()->playback_order_get_active();
}

titleformat_object_ptr host_services::compile_script(titleformat_compiler& compiler,
                                                     const char* script) {
    titleformat_object_ptr out;
    if (compiler.compile(out, script) && out) return out;
    // Drops whatever a failed attempt left in the pointer before it is handed over again.
    out.release();
    if (compiler.compile(out, "%filename%") && out) return out;
    throw exception_bug_check();
}

}  // namespace tallyscope
