/*
 * Fans each host event out to the module's callbacks. The lists start empty, so take_callbacks
 * must run before an event can reach anyone. Play and playlist events pass through a helper that
 * tests the stored flag mask, while library and played-item events go to their whole list. Each
 * callback runs through guard_, and the events that hand out a started, edited or played track
 * then check its metadata lock. The info, index set and track list objects passed along are
 * locals, valid only until the notification returns.
 */
#include "notifier.h"

#include <string>

#include "notification_args.h"
#include "text_conversions.h"

namespace tallyscope::standin {

// The name is looked up in lower case, so "TITLE" finds the field stored as "title". The returned
// text belongs to the track's own field map, so it is good only while the track lives and the
// field is unchanged. An absent field gives null, an empty one an empty string.
const char* track_info::info_get(const char* name) const noexcept {
    if (!name) return nullptr;
    return answer_module<const char*>(nullptr, [&]() -> const char* {
        const auto found = source_.fields().find(lower_case(name));
        return found == source_.fields().end() ? nullptr : found->second.c_str();
    });
}

// Starting from empty lists keeps a second call from registering a callback twice, which would
// deliver each event to it twice.
void notifier::take_callbacks(const service_registry& registry) {
    drop_callbacks();
    for (auto& entry : registry.module_services<play_callback_static>()) {
        std::uint32_t flags = 0;
        // Without a mask there is no telling what the callback wants, so one whose get_flags fails
        // is left out of both play_ and time_.
        if (!guard_.run("play_callback get_flags", [&] { flags = entry.service->get_flags(); }))
            continue;
        play_.push_back({entry.service, flags});
        // time_ holds bare pointers, while the entry just added to play_ holds the service_ptr_t,
        // so the two lists must be filled and emptied together.
        if (flags & play_callback::flag_on_playback_time) time_.push_back(entry.service.get());
    }
    for (auto& entry : registry.module_services<playlist_callback_static>()) {
        std::uint32_t flags = 0;
        if (guard_.run("playlist_callback get_flags", [&] { flags = entry.service->get_flags(); }))
            playlist_.push_back({entry.service, flags});
    }
    for (auto& entry : registry.module_services<library_callback>())
        library_.push_back(entry.service);
    for (auto& entry : registry.module_services<playback_statistics_collector>())
        collectors_.push_back(entry.service);
}

void notifier::drop_callbacks() {
    play_.clear();
    time_.clear();
    playlist_.clear();
    library_.clear();
    collectors_.clear();
}

// Each callback gets its own guarded run whose result is not looked at, so a run that reports
// failure does not end the loop. The mask is the one stored by take_callbacks; get_flags is not
// asked again. A mask of binary 101 lets flags 001 and 100 through and skips 010.
template <class Call>
void notifier::to_play_callbacks(std::uint32_t flag, std::string_view name, Call call) {
    for (auto& entry : play_)
        if (entry.flags & flag) guard_.run(name, [&] { call(*entry.callback); });
}

template <class Call>
void notifier::to_playlist_callbacks(std::uint32_t flag, std::string_view name, Call call) {
    for (auto& entry : playlist_)
        if (entry.flags & flag) guard_.run(name, [&] { call(*entry.callback); });
}

template <class Call>
void notifier::to_library_callbacks(std::string_view name, Call call) {
    for (auto& callback : library_) guard_.run(name, [&] { call(*callback); });
}

// Runs after the whole list has been called, so the message can name the notification but not
// which callback kept the lock. Any depth other than 0 is reported as the module's fault.
void notifier::check_lock_released(const track& handed, std::string_view name) {
    if (handed.lock_depth() == 0) return;
    guard_.module_fault(std::string(name) + " returned with the metadata lock of \"" +
                        handed.name() + "\" still held");
}

void notifier::playback_starting(std::uint32_t command) {
    to_play_callbacks(play_callback::flag_on_playback_starting, "on_playback_starting",
                      [&](play_callback& c) { c.on_playback_starting(command, false); });
}

void notifier::playback_new_track(track& started) {
    to_play_callbacks(play_callback::flag_on_playback_new_track, "on_playback_new_track",
                      [&](play_callback& c) { c.on_playback_new_track(&started); });
    check_lock_released(started, "on_playback_new_track");
}

void notifier::playback_stop(std::uint32_t reason) {
    to_play_callbacks(play_callback::flag_on_playback_stop, "on_playback_stop",
                      [&](play_callback& c) { c.on_playback_stop(reason); });
}

void notifier::playback_seek(double position) {
    to_play_callbacks(play_callback::flag_on_playback_seek, "on_playback_seek",
                      [&](play_callback& c) { c.on_playback_seek(position); });
}

void notifier::playback_pause(bool paused) {
    to_play_callbacks(play_callback::flag_on_playback_pause, "on_playback_pause",
                      [&](play_callback& c) { c.on_playback_pause(paused); });
}

void notifier::playback_edited(track& edited) {
    to_play_callbacks(play_callback::flag_on_playback_edited, "on_playback_edited",
                      [&](play_callback& c) { c.on_playback_edited(&edited); });
    check_lock_released(edited, "on_playback_edited");
}

// info only refers to the playing track and ends with this call, so a callback must copy the texts
// it wants to keep.
void notifier::playback_dynamic_info(const track& playing) {
    const track_info info(playing);
    to_play_callbacks(play_callback::flag_on_playback_dynamic_info, "on_playback_dynamic_info",
                      [&](play_callback& c) { c.on_playback_dynamic_info(info); });
}

void notifier::playback_dynamic_info_track(const track& playing) {
    const track_info info(playing);
    to_play_callbacks(play_callback::flag_on_playback_dynamic_info_track,
                      "on_playback_dynamic_info_track",
                      [&](play_callback& c) { c.on_playback_dynamic_info_track(info); });
}

void notifier::volume_change(float volume) {
    to_play_callbacks(play_callback::flag_on_volume_change, "on_volume_change",
                      [&](play_callback& c) { c.on_volume_change(volume); });
}

void notifier::item_played(track& played) {
    for (auto& collector : collectors_)
        guard_.run("on_item_played", [&] { collector->on_item_played(&played); });
    check_lock_released(played, "on_item_played");
}

// Both sets answer true for every index, so callbacks hear that all items are affected and all are
// now selected.
void notifier::items_selection_change(std::size_t playlist) {
    const bit_array_all affected(true), state(true);
    to_playlist_callbacks(
        playlist_callback::flag_on_items_selection_change, "on_items_selection_change",
        [&](playlist_callback& c) { c.on_items_selection_change(playlist, affected, state); });
}

void notifier::playlist_activate(std::size_t old_playlist, std::size_t new_playlist) {
    to_playlist_callbacks(
        playlist_callback::flag_on_playlist_activate, "on_playlist_activate",
        [&](playlist_callback& c) { c.on_playlist_activate(old_playlist, new_playlist); });
}

// The name travels as a pointer and a length; a string_view need not end in a zero byte, so
// callbacks must go by the length.
void notifier::playlist_created(std::size_t playlist, std::string_view name) {
    to_playlist_callbacks(
        playlist_callback::flag_on_playlist_created, "on_playlist_created",
        [&](playlist_callback& c) { c.on_playlist_created(playlist, name.data(), name.size()); });
}

// The callbacks read the caller's vector directly, so it must stay unchanged until the last of
// them returns.
void notifier::playlists_reorder(const std::vector<std::size_t>& order) {
    to_playlist_callbacks(
        playlist_callback::flag_on_playlists_reorder, "on_playlists_reorder",
        [&](playlist_callback& c) { c.on_playlists_reorder(order.data(), order.size()); });
}

// Both notifications carry the same set and counts, and every "removing" goes out before the first
// "removed". Removing index 2 of 5 playlists sends a set holding only 2, with the counts 5 and 4.
// old_count must be at least 1: it is unsigned, so 0 - 1 would wrap to a huge number.
void notifier::playlists_removed(std::size_t removed, std::size_t old_count) {
    const bit_array_one mask(removed);
    to_playlist_callbacks(
        playlist_callback::flag_on_playlists_removing, "on_playlists_removing",
        [&](playlist_callback& c) { c.on_playlists_removing(mask, old_count, old_count - 1); });
    to_playlist_callbacks(
        playlist_callback::flag_on_playlists_removed, "on_playlists_removed",
        [&](playlist_callback& c) { c.on_playlists_removed(mask, old_count, old_count - 1); });
}

void notifier::playlist_renamed(std::size_t playlist, std::string_view name) {
    to_playlist_callbacks(
        playlist_callback::flag_on_playlist_renamed, "on_playlist_renamed",
        [&](playlist_callback& c) { c.on_playlist_renamed(playlist, name.data(), name.size()); });
}

void notifier::playback_order_changed(std::size_t order) {
    to_playlist_callbacks(playlist_callback::flag_on_playback_order_changed,
                          "on_playback_order_changed",
                          [&](playlist_callback& c) { c.on_playback_order_changed(order); });
}

// The list takes no memory per item: a count of 1000 answers indexes 0 to 999 with the same
// library_item_ and index 1000 with null. Callbacks thus learn how many items there are, but not
// which.
void notifier::library_items_added(std::size_t count) {
    const track_list items(count, library_item_);
    to_library_callbacks("on_items_added", [&](library_callback& c) { c.on_items_added(items); });
}

void notifier::library_items_removed(std::size_t count) {
    const track_list items(count, library_item_);
    to_library_callbacks("on_items_removed",
                         [&](library_callback& c) { c.on_items_removed(items); });
}

void notifier::library_items_modified(std::size_t count) {
    const track_list items(count, library_item_);
    to_library_callbacks("on_items_modified",
                         [&](library_callback& c) { c.on_items_modified(items); });
}

}  // namespace tallyscope::standin
