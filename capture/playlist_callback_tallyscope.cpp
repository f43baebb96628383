/*
 * Tallies playlist notifications by call, with one constant event_row for each handler that
 * counts. The host first learns from get_flags which notifications are wanted; each counting
 * handler then passes its row to record_event, which raises the pair and writes the line if the
 * monitor is on. A new counting handler needs a row, a body and its flag in wanted_notifications.
 */
#include "playlist_callback_tallyscope.h"

#include "event_tally.h"

namespace tallyscope {

namespace {

// Counts notifications, not tracks: selecting 50 tracks that the host reports in one call is one
// selection change.
constexpr event_row selection_change{
    {&store::session_selection_change, &store::cfg_selection_change},
    "playlist: on_items_selection_change"};
constexpr event_row playlist_activate{
    {&store::session_playlist_activate, &store::cfg_playlist_activate},
    "playlist: on_playlist_activate"};
constexpr event_row playlist_created{
    {&store::session_playlist_created, &store::cfg_playlist_created},
    "playlist: on_playlist_created"};
constexpr event_row playlists_reorder{
    {&store::session_playlists_reorder, &store::cfg_playlists_reorder},
    "playlist: on_playlists_reorder"};
constexpr event_row playlists_removed{
    {&store::session_playlists_removed, &store::cfg_playlists_removed},
    "playlist: on_playlists_removed"};
constexpr event_row playlist_renamed{
    {&store::session_playlist_renamed, &store::cfg_playlist_renamed},
    "playlist: on_playlist_renamed"};
constexpr event_row playback_order_changed{
    {&store::session_playback_order_changed, &store::cfg_playback_order_changed},
    "playlist: on_playback_order_changed"};

// Every notification whose handler counts, and the focus change of slot 5, which the mask asks for
// though no counter moves. A host that honours the mask would otherwise never deliver slots 11,
// 12, 14, 15 and 17, and their counters would stay at 0.
constexpr std::uint32_t wanted_notifications =
    playlist_callback::flag_on_items_selection_change |
    playlist_callback::flag_on_item_focus_change | playlist_callback::flag_on_playlist_activate |
    playlist_callback::flag_on_playlist_created | playlist_callback::flag_on_playlists_reorder |
    playlist_callback::flag_on_playlists_removed | playlist_callback::flag_on_playlist_renamed |
    playlist_callback::flag_on_playback_order_changed;

}  // namespace

// The counting handlers read none of their arguments.

void playlist_callback_tallyscope::on_items_selection_change(std::size_t, const bit_array&,
                                                             const bit_array&) {
    // The playlist index and both bit arrays are ignored, so changes in different playlists add to
    // the same pair.
    record_event(store_, host_, selection_change);
}

void playlist_callback_tallyscope::on_playlist_activate(std::size_t, std::size_t) {
    record_event(store_, host_, playlist_activate);
}

void playlist_callback_tallyscope::on_playlist_created(std::size_t, const char*, std::size_t) {
    record_event(store_, host_, playlist_created);
}

void playlist_callback_tallyscope::on_playlists_reorder(const std::size_t*, std::size_t) {
    record_event(store_, host_, playlists_reorder);
}

void playlist_callback_tallyscope::on_playlists_removed(const bit_array&, std::size_t,
                                                        std::size_t) {
    // One call is one tally even if the mask covers several playlists: going from 5 playlists to 2
    // in a single notification counts once, not three times.
    record_event(store_, host_, playlists_removed);
}

void playlist_callback_tallyscope::on_playlist_renamed(std::size_t, const char*, std::size_t) {
    record_event(store_, host_, playlist_renamed);
}

void playlist_callback_tallyscope::on_playback_order_changed(std::size_t) {
    // The new index is neither kept nor checked, unlike the codes of playback starting and
    // stopping, so an unfamiliar playback order still counts normally.
    record_event(store_, host_, playback_order_changed);
}

// The mask is a constant, so the answer does not depend on the monitor setting or on the store.
std::uint32_t playlist_callback_tallyscope::get_flags() { return wanted_notifications; }

}  // namespace tallyscope
