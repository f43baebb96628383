/*
 * Receives the host's playback notifications through play_callback_static and turns them into
 * tallies and last values in the store. get_flags tells the host which notifications are wanted,
 * and the on_ methods do the counting.
 */
#pragma once

#include <cstdint>

#include "host_services.h"
#include "play_callback.h"
#include "service.h"
#include "store.h"

namespace tallyscope {

// Counts every playback notification, keeps the last values some of them carry, and samples each
// track that starts.
class play_callback_tallyscope final : public service_static<play_callback_static> {
  public:
    play_callback_tallyscope(store& s, host_services& host) noexcept : store_(s), host_(host) {}

    void on_playback_starting(std::uint32_t command, bool paused) override;
    void on_playback_new_track(metadb_handle* track) override;
    void on_playback_stop(std::uint32_t reason) override;
    void on_playback_seek(double time) override;
    void on_playback_pause(bool state) override;
    void on_playback_edited(metadb_handle* track) override;
    void on_playback_dynamic_info(const file_info& info) override;
    void on_playback_dynamic_info_track(const file_info& info) override;
    void on_playback_time(double time) override;
    void on_volume_change(float new_volume) override;

    std::uint32_t get_flags() override;

  private:
    // Both members are references that the object does not own, so the store and the host services
    // must outlive it.
    store& store_;
    host_services& host_;
};

}  // namespace tallyscope
