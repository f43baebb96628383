/*
 * Receives playlist notifications through playlist_callback_static and counts those whose
 * overrides have a body in the source file. The ignored ones have empty bodies here, so they leave
 * the store untouched even if the host delivers them. get_flags must agree with this split,
 * because a counting handler left out of the mask may never be called.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_services.h"
#include "playlist_callback.h"
#include "service.h"
#include "store.h"

namespace tallyscope {

// Counts seven of the playlist notifications; the other twelve are received and ignored.
class playlist_callback_tallyscope final : public service_static<playlist_callback_static> {
  public:
    playlist_callback_tallyscope(store& s, host_services& host) noexcept : store_(s), host_(host) {}

    // Tracks added to a playlist are not tallied; the library handler's on_items_added is a
    // different notification with its own pairs.
    void on_items_added(std::size_t, std::size_t, const metadb_handle_list_cref&,
                        const bit_array&) override {}
    void on_items_reordered(std::size_t, const std::size_t*, std::size_t) override {}
    void on_items_removing(std::size_t, const bit_array&, std::size_t, std::size_t) override {}
    void on_items_removed(std::size_t, const bit_array&, std::size_t, std::size_t) override {}
    void on_items_selection_change(std::size_t playlist, const bit_array& affected,
                                   const bit_array& state) override;
    // Requested by the mask that get_flags returns, yet it changes nothing.
    void on_item_focus_change(std::size_t, std::size_t, std::size_t) override {}
    void on_items_modified(std::size_t, const bit_array&) override {}
    void on_items_modified_fromplayback(std::size_t, const bit_array&, std::uint32_t) override {}
    void on_items_replaced(std::size_t, const bit_array&, const playlist_replace_list&) override {}
    void on_item_ensure_visible(std::size_t, std::size_t) override {}
    void on_playlist_activate(std::size_t old_playlist, std::size_t new_playlist) override;
    void on_playlist_created(std::size_t playlist, const char* name,
                             std::size_t name_length) override;
    void on_playlists_reorder(const std::size_t* order, std::size_t count) override;
    // Left empty, so a removal reported both here and through on_playlists_removed is tallied
    // once.
    void on_playlists_removing(const bit_array&, std::size_t, std::size_t) override {}
    void on_playlists_removed(const bit_array& mask, std::size_t old_count,
                              std::size_t new_count) override;
    void on_playlist_renamed(std::size_t playlist, const char* new_name,
                             std::size_t name_length) override;
    void on_default_format_changed() override {}
    void on_playback_order_changed(std::size_t new_index) override;
    void on_playlist_locked(std::size_t, bool) override {}

    std::uint32_t get_flags() override;

  private:
    // Neither reference is owned; both objects must outlive this handler.
    store& store_;
    host_services& host_;
};

}  // namespace tallyscope
