/*
 * Answers the module's calls from the host's state, which the services hold by reference, so an
 * answer shows the settings of the moment. The constructor hands the registry the set's own
 * members, so the set must outlive their use through the registry.
 */
#include "host_service_set.h"

#include "host_guard.h"

namespace tallyscope::standin {

void console_receiver_host::print(const char* text, std::size_t size) {
    answer_module(false, [&] {
        // A null text prints as an empty line, whatever size says.
        output_.console_line(std::string_view(text, text ? size : 0));
        return true;
    });
}

bool core_version_info_host::service_query(service_base*& out, const GUID& guid) {
    if (guid != core_version_info::class_guid) return service_static::service_query(out, guid);
    out = static_cast<core_version_info*>(this);
    return true;
}

const char* core_version_info_host::get_version_string() {
    return answer_module("", [&] {
        // The text is kept in a member because the caller gets a bare pointer into it, good until
        // the next call rebuilds it.
        version_string_ = std::string(host_name) + " " + settings_.version_text;
        return version_string_.c_str();
    });
}

// The view covers a whole string literal, so its data ends with a NUL.
const char* core_version_info_host::get_name() { return host_name.data(); }

const char* core_version_info_host::get_version_as_text() { return settings_.version_text.c_str(); }

void config_object_host::get_data(stream_writer& out, abort_callback& abort) const {
    const unsigned char byte = value_ ? 1 : 0;
    out.write(&byte, 1, abort);
}

host_service_set::host_service_set(service_registry& registry, host_output& output,
                                   const host_state& settings, const player& playback)
    : console_(output),
      version_(settings),
      options_{config_object_host(cursor_follows_playback_guid, settings.cursor_follows_playback),
               config_object_host(playback_follows_cursor_guid, settings.playback_follows_cursor),
               config_object_host(always_on_top_guid, settings.always_on_top)},
      playback_(playback, settings),
      playlists_(settings) {
    registry.add_host_service(console_receiver::class_guid, console_);
    registry.add_host_service(core_version_info::class_guid, version_);
    // The three options share one class GUID, so a caller tells them apart by get_guid; their
    // indexes follow the array's order.
    for (auto& option : options_) registry.add_host_service(config_object::class_guid, option);
    registry.add_host_service(playback_control::class_guid, playback_);
    registry.add_host_service(playlist_manager::class_guid, playlists_);
    registry.add_host_service(titleformat_compiler::class_guid, titleformat_);
}

}  // namespace tallyscope::standin
