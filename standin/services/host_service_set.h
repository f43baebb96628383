#pragma once
// The services that the host itself offers the module, answered from the host's state: the
// console, the version information, the three player options the module reads, playback control,
// the playlist manager's playback order and title formatting.

#include <array>
#include <string>

#include "config_object.h"
#include "console.h"
#include "core_version_info.h"
#include "host_output.h"
#include "host_state.h"
#include "playback_control.h"
#include "player.h"
#include "playlist_manager.h"
#include "service_registry.h"
#include "title_format.h"

namespace tallyscope::standin {

// The identities of the host's player options.
inline constexpr GUID cursor_follows_playback_guid = ::host_settings::cursor_follows_playback;
inline constexpr GUID playback_follows_cursor_guid = ::host_settings::playback_follows_cursor;
inline constexpr GUID always_on_top_guid = ::host_settings::always_on_top;

// The host's name as its version information gives it.
inline constexpr std::string_view host_name = "Tallyscope stand-in host";

class console_receiver_host final : public service_static<console_receiver> {
  public:
    explicit console_receiver_host(host_output& output) : output_(output) {}
    void print(const char* text, std::size_t size) override;

  private:
    host_output& output_;
};

class core_version_info_host final : public service_static<core_version_info_v2> {
  public:
    explicit core_version_info_host(const host_state& settings) : settings_(settings) {}
    // Answers as core_version_info too, which is the class it is registered under.
    bool service_query(service_base*& out, const GUID& guid) override;
    const char* get_version_string() override;
    const char* get_name() override;
    const char* get_version_as_text() override;

  private:
    const host_state& settings_;
    std::string version_string_;
};

// One boolean option of the host, stored as one byte.
class config_object_host final : public service_static<config_object> {
  public:
    config_object_host(const GUID& guid, const bool& value) : guid_(guid), value_(value) {}
    GUID get_guid() const override { return guid_; }
    void get_data(stream_writer& out, abort_callback& abort) const override;

  private:
    GUID guid_;
    const bool& value_;
};

class playback_control_host final : public service_static<playback_control> {
  public:
    playback_control_host(const player& playback, const host_state& settings)
        : player_(playback), settings_(settings) {}
    bool is_playing() override { return player_.is_playing(); }
    bool is_paused() override { return player_.is_paused(); }
    bool get_stop_after_current() override { return settings_.stop_after_current; }

  private:
    const player& player_;
    const host_state& settings_;
};

class playlist_manager_host final : public service_static<playlist_manager> {
  public:
    explicit playlist_manager_host(const host_state& settings) : settings_(settings) {}
    std::size_t playback_order_get_active() override { return settings_.playback_order; }

  private:
    const host_state& settings_;
};

// All of them, registered with the host's registry at construction.
class host_service_set {
  public:
    host_service_set(service_registry& registry, host_output& output, const host_state& settings,
                     const player& playback);
    host_service_set(const host_service_set&) = delete;
    host_service_set& operator=(const host_service_set&) = delete;

  private:
    console_receiver_host console_;
    core_version_info_host version_;
    std::array<config_object_host, 3> options_;
    playback_control_host playback_;
    playlist_manager_host playlists_;
    titleformat_compiler_host titleformat_;
};

}  // namespace tallyscope::standin
