#pragma once
// A small host for unit tests: a registry of services by class GUID, and the host services the
// component uses, each answering with values the test sets. By default it registers one console,
// a version-information service, playback control, a playlist manager, the three host settings
// the status report reads and a title-format compiler. A test removes or duplicates entries to
// provoke the host's lookup failures.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config_object.h"
#include "console.h"
#include "core_version_info.h"
#include "fake_service.h"
#include "fake_titleformat.h"
#include "host_api.h"
#include "playback_control.h"
#include "playlist_manager.h"

namespace tallyscope::testing {

// Host settings, by the GUID of their config_object.
inline constexpr GUID cursor_follows_playback_guid = host_settings::cursor_follows_playback;
inline constexpr GUID playback_follows_cursor_guid = host_settings::playback_follows_cursor;
inline constexpr GUID always_on_top_guid = host_settings::always_on_top;

class fake_console final : public fake_service<console_receiver> {
  public:
    void print(const char* text, std::size_t size) override { lines.emplace_back(text, size); }
    void clear() noexcept { lines.clear(); }

    std::vector<std::string> lines;
};

class fake_version_info final : public fake_service<core_version_info_v2> {
  public:
    // Answers core_version_info, and the extension unless `offers_extension` is false.
    bool service_query(service_base*& out, const GUID& guid) override;
    const char* get_version_string() override;
    const char* get_name() override { return "host"; }
    const char* get_version_as_text() override { return version_text.c_str(); }

    std::string version_text = "1.1.11";
    bool offers_extension = true;

  private:
    std::string display_text_;
};

class fake_playback_control final : public fake_service<playback_control> {
  public:
    bool is_playing() override;
    bool is_paused() override;
    bool get_stop_after_current() override;

    bool playing = false;
    bool paused = false;
    bool stop_after_current = false;
    // The questions asked, in order: "is_playing", "is_paused", "get_stop_after_current".
    std::vector<std::string> queries;
};

class fake_playlist_manager final : public fake_service<playlist_manager> {
  public:
    std::size_t playback_order_get_active() override { return order; }

    std::size_t order = 0;
};

// A boolean host setting: writes `bytes` when asked for its data. One byte is the normal form;
// a test sets none or two to make the setting unreadable.
class fake_config_object final : public fake_service<config_object> {
  public:
    fake_config_object(const GUID& setting, bool value)
        : guid(setting), bytes{value ? std::uint8_t{1} : std::uint8_t{0}} {}
    GUID get_guid() const override { return guid; }
    void get_data(stream_writer& out, abort_callback& abort) const override;
    void set(bool value) { bytes = {value ? std::uint8_t{1} : std::uint8_t{0}}; }

    GUID guid;
    std::vector<std::uint8_t> bytes;
};

class fake_host final : public foobar2000_api {
  public:
    fake_host();
    fake_host(const fake_host&) = delete;
    fake_host& operator=(const fake_host&) = delete;

    std::size_t service_count(const GUID& class_guid) override;
    bool service_create(service_ptr& out, const GUID& class_guid, std::size_t index) override;
    bool is_main_thread() override;
    const char* get_profile_path() override { return profile_path.c_str(); }
    bool is_portable_mode_enabled() override { return portable; }

    // Registers `service` under its class; the object must outlive its registration.
    template <class T>
    void add(T& service) {
        add(T::class_guid, service);
    }
    void add(const GUID& class_guid, service_base& service);
    // Removes one registered object of the class, or every one of them.
    void remove(const GUID& class_guid, const service_base& service);
    void remove_all(const GUID& class_guid);
    // Registers the class's first object a second time, for "Service duplicated".
    void duplicate(const GUID& class_guid);

    // Every default service; a test changes their answers directly.
    fake_console console;
    fake_version_info version;
    fake_playback_control playback;
    fake_playlist_manager playlists;
    fake_config_object cursor_follows_playback{cursor_follows_playback_guid, false};
    fake_config_object playback_follows_cursor{playback_follows_cursor_guid, false};
    fake_config_object always_on_top{always_on_top_guid, false};
    fake_titleformat_compiler compiler;

    bool main_thread = true;
    int main_thread_queries = 0;
    std::string profile_path = "/home/listener/.profile-tallyscope";
    bool portable = false;

  private:
    std::map<GUID, std::vector<service_base*>> registry_;
};

}  // namespace tallyscope::testing
