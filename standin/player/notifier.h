#pragma once
// Delivers the host's notifications to the module's callbacks. A play or playlist callback gets
// only the notifications whose bits its flag mask sets (bit n for slot n), as the host read the
// masks when the session started; library callbacks and played-item collectors get every one.
// Each delivery runs guarded, and a track's metadata lock must be free again when it returns.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host_guard.h"
#include "library_callback.h"
#include "play_callback.h"
#include "playback_statistics_collector.h"
#include "player.h"
#include "playlist_callback.h"
#include "service_registry.h"

namespace tallyscope::standin {

class notifier final : public playback_events {
  public:
    explicit notifier(host_guard& guard) : guard_(guard) {}

    // Takes the module's callbacks and their flag masks from the registry.
    void take_callbacks(const service_registry& registry);
    void drop_callbacks();

    void playback_starting(std::uint32_t command) override;
    void playback_new_track(track& started) override;
    void playback_stop(std::uint32_t reason) override;
    void playback_seek(double position) override;
    void playback_pause(bool paused) override;
    // The playback-time notification of one callback, guarded: what a loop of plain seconds, which
    // tells the time itself once a second, holds instead of the notifier (whose members each
    // telling would read again after the module's calls).
    struct time_teller {
        host_guard& guard;
        play_callback_static& callback;
        void operator()(double position) const {
            guard.run("on_playback_time", [&] { callback.on_playback_time(position); });
        }
    };

    void playback_time(double position) override {
        for (play_callback_static* callback : time_) time_teller{guard_, *callback}(position);
    }
    // For a loop of plain seconds: the callbacks that take the time, and the teller of one.
    std::span<play_callback_static* const> time_callbacks() const noexcept { return time_; }
    time_teller teller(play_callback_static& callback) const noexcept { return {guard_, callback}; }
    void item_played(track& played) override;
    void playback_edited(track& edited);
    void playback_dynamic_info(const track& playing);
    void playback_dynamic_info_track(const track& playing);
    void volume_change(float volume);

    void items_selection_change(std::size_t playlist);
    void playlist_activate(std::size_t old_playlist, std::size_t new_playlist);
    void playlist_created(std::size_t playlist, std::string_view name);
    void playlists_reorder(const std::vector<std::size_t>& order);
    void playlists_removed(std::size_t removed, std::size_t old_count);
    void playlist_renamed(std::size_t playlist, std::string_view name);
    void playback_order_changed(std::size_t order);

    void library_items_added(std::size_t count);
    void library_items_removed(std::size_t count);
    void library_items_modified(std::size_t count);

  private:
    template <class Callback>
    struct masked {
        service_ptr_t<Callback> callback;
        std::uint32_t flags;
    };

    template <class Call>
    void to_play_callbacks(std::uint32_t flag, std::string_view name, Call call);
    template <class Call>
    void to_playlist_callbacks(std::uint32_t flag, std::string_view name, Call call);
    template <class Call>
    void to_library_callbacks(std::string_view name, Call call);
    void check_lock_released(const track& handed, std::string_view name);

    host_guard& guard_;
    std::vector<masked<play_callback_static>> play_;
    // Those of play_ that take the playback time, in the same order.
    std::vector<play_callback_static*> time_;
    std::vector<masked<playlist_callback_static>> playlist_;
    std::vector<service_ptr_t<library_callback>> library_;
    std::vector<service_ptr_t<playback_statistics_collector>> collectors_;
    // What the library notifications carry: items the host knows nothing more about.
    track library_item_{"library item"};
};

}  // namespace tallyscope::standin
