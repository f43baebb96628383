/*
 * Lets a component follow playback from start to stop through calls the host makes on its main
 * thread. The component implements the whole play_callback interface and registers it as a
 * play_callback_static, whose get_flags mask picks which calls arrive. Bit n stands for the method
 * at position n, counted from zero, so the flags and the method order must change together. Tracks
 * and stream information are lent for the call.
 */
#pragma once
// Playback notifications, in the host's slot order.

#include <cstdint>

#include "metadb.h"
#include "service.h"

// Stream information that accompanies a dynamic-info notification.
class file_info {
  public:
    // The value of an information field, or null.
    virtual const char* info_get(const char* name) const noexcept = 0;

  protected:
    ~file_info() = default;
};

class play_callback {
  public:
    enum : std::uint32_t {
        flag_on_playback_starting = 1u << 0,
        flag_on_playback_new_track = 1u << 1,
        flag_on_playback_stop = 1u << 2,
        flag_on_playback_seek = 1u << 3,
        flag_on_playback_pause = 1u << 4,
        flag_on_playback_edited = 1u << 5,
        flag_on_playback_dynamic_info = 1u << 6,
        flag_on_playback_dynamic_info_track = 1u << 7,
        flag_on_playback_time = 1u << 8,
        flag_on_volume_change = 1u << 9,
        // Ten bits, 0 to 9: (1 << 10) - 1 = 1023. Another notification needs this shift raised as
        // well.
        flag_on_playback_all = (1u << 10) - 1,
    };
    // Starting commands.
    enum : std::uint32_t {
        track_command_default = 0,
        track_command_play,
        track_command_next,
        track_command_prev,
        track_command_settrack,
        track_command_rand,
        track_command_resume,
    };
    // Stop reasons.
    enum : std::uint32_t {
        // Entries without a number count up from zero, so stop_reason_starting_another is 2;
        // inserting one midway would renumber those after it.
        stop_reason_user = 0,
        stop_reason_eof,
        stop_reason_starting_another,
        stop_reason_shutting_down,
    };

    virtual void on_playback_starting(std::uint32_t command, bool paused) = 0;
    virtual void on_playback_new_track(metadb_handle* track) = 0;
    virtual void on_playback_stop(std::uint32_t reason) = 0;
    virtual void on_playback_seek(double time) = 0;
    virtual void on_playback_pause(bool state) = 0;
    virtual void on_playback_edited(metadb_handle* track) = 0;
    virtual void on_playback_dynamic_info(const file_info& info) = 0;
    virtual void on_playback_dynamic_info_track(const file_info& info) = 0;
    virtual void on_playback_time(double time) = 0;
    virtual void on_volume_change(float new_volume) = 0;

  protected:
    ~play_callback() = default;
};

// A play callback registered as a service; the host delivers the notifications whose bits
// get_flags sets.
class play_callback_static : public play_callback, public service_base {
  public:
    static constexpr GUID class_guid = "{8E4EED7A-C6B8-49C7-99FE-97E04AAA63A8}"_guid;
    virtual std::uint32_t get_flags() = 0;
};
