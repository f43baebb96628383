/*
 * Lists store members by what a reset does to them, using pointers to members, so one set of
 * tables fits whichever store object it is applied to. The arrays in reset_tables are split by
 * member type and by start value, and the reset_part constants at the end view them through spans.
 * Those spans own nothing; they stay valid because the arrays are inline constexpr and live as
 * long as the program. No member stands in two tables, so the order in which parts are applied
 * cannot change a start value.
 */
#pragma once
// What each reset sets back, as tables of the store's members. A reset command applies one or
// more parts; a part with a stamp gets the time of the reset.

#include <cstdint>
#include <span>

#include "reset_stamp.h"
#include "store.h"

namespace tallyscope {

// The parts below are filled by position, and to_zero and to_one have the same type, so swapping
// those two still compiles. An empty span means the part has no members of that kind.
struct reset_part {
    std::span<cfg_uint store::*const> to_zero;
    std::span<cfg_uint store::*const> to_one;
    std::span<cfg_string store::*const> to_empty;
    // Plain doubles, not cfg_uint; a pointer to member carries the member's exact type, so they
    // need a span of their own.
    std::span<double store::*const> averages_to_zero;
    std::span<std::uint32_t store::*const> whole_averages_to_zero;
    // Null for a part without a stamp, as in versions_part, so test it before dereferencing.
    const stamp_fields* stamp;
};

namespace reset_tables {

// clang-format off
inline constexpr cfg_uint store::* times_zero[] = {
    &store::cfg_total_seconds, &store::cfg_playback_seconds, &store::cfg_idle_seconds,
};
// Starts again at 1, so it must stay out of times_zero.
inline constexpr cfg_uint store::* times_one[] = {&store::cfg_sessions};

// Kept apart from the times because the complete reset keeps the version history.
inline constexpr cfg_uint store::* versions_one[] = {&store::cfg_installed_versions};
inline constexpr cfg_string store::* versions_empty[] = {
    &store::cfg_version_history, &store::cfg_last_version,
};

// A counter left out of this list still compiles and would simply keep its old total.
inline constexpr cfg_uint store::* events_zero[] = {
    &store::cfg_new_track, &store::cfg_stop, &store::cfg_stop_user, &store::cfg_stop_eof,
    &store::cfg_stop_starting_another, &store::cfg_stop_shutting_down, &store::cfg_seek,
    &store::cfg_pause, &store::cfg_starting, &store::cfg_starting_default,
    &store::cfg_starting_play, &store::cfg_starting_next, &store::cfg_starting_previous,
    &store::cfg_starting_settrack, &store::cfg_starting_random, &store::cfg_starting_resume,
    &store::cfg_edited, &store::cfg_dynamic_info, &store::cfg_dynamic_info_track,
    &store::cfg_volume_change, &store::cfg_selection_change, &store::cfg_playlist_activate,
    &store::cfg_playlist_created, &store::cfg_playlist_renamed, &store::cfg_playlists_removed,
    &store::cfg_playlists_reorder, &store::cfg_playback_order_changed, &store::cfg_item_played,
    &store::cfg_library_added, &store::cfg_library_added_items, &store::cfg_library_removed,
    &store::cfg_library_removed_items, &store::cfg_library_modified,
    &store::cfg_library_modified_items, &store::cfg_events_sum,
};
inline constexpr cfg_uint store::* events_one[] = {&store::cfg_event_sessions};

// The track count and the sums stand together, so a reset cannot clear one and leave the other
// behind.
inline constexpr cfg_uint store::* averages_zero[] = {
    &store::cfg_tracks_started, &store::cfg_track_playback_seconds, &store::cfg_sum_rating,
    &store::cfg_sum_play_count, &store::cfg_sum_bitrate, &store::cfg_sum_filesize_mib,
    &store::cfg_sum_length_seconds, &store::cfg_sum_date, &store::cfg_sum_compression,
};
inline constexpr double store::* total_averages_zero[] = {
    &store::total_avg_playback_seconds, &store::total_avg_rating, &store::total_avg_play_count,
    &store::total_avg_bitrate, &store::total_avg_length_seconds, &store::total_avg_date,
    &store::total_played_percent,
};
// Split from the doubles above because one array cannot hold both pointer types.
inline constexpr std::uint32_t store::* whole_total_averages_zero[] = {
    &store::total_avg_filesize_mib, &store::total_avg_compression,
};

// The span takes its length from the array, so a new counter needs only an entry here.
inline constexpr cfg_uint store::* codecs_zero[] = {
    &store::cfg_lossless, &store::cfg_lossy,
    &store::cfg_channels_mono, &store::cfg_channels_stereo, &store::cfg_channels_other,
    &store::cfg_rate_11025, &store::cfg_rate_22050, &store::cfg_rate_44100, &store::cfg_rate_48000,
    &store::cfg_rate_88200, &store::cfg_rate_96000, &store::cfg_rate_192000, &store::cfg_rate_other,
    &store::cfg_bits_8, &store::cfg_bits_12, &store::cfg_bits_16, &store::cfg_bits_24,
    &store::cfg_bits_32, &store::cfg_bits_other,
    &store::cfg_codec_cdda, &store::cfg_codec_shorten, &store::cfg_codec_mp3, &store::cfg_codec_mp2,
    &store::cfg_codec_flac, &store::cfg_codec_pcm, &store::cfg_codec_monkeys_audio,
    &store::cfg_codec_tak, &store::cfg_codec_alac, &store::cfg_codec_musepack,
    &store::cfg_codec_optimfrog, &store::cfg_codec_dualstream, &store::cfg_codec_vorbis,
    &store::cfg_codec_speex, &store::cfg_codec_true_audio, &store::cfg_codec_wavpack,
    &store::cfg_codec_wma, &store::cfg_codec_aac, &store::cfg_codec_other,
};
// clang-format on

}  // namespace reset_tables

inline constexpr reset_part times_part{
    reset_tables::times_zero, reset_tables::times_one, {}, {}, {}, &times_stamp};
// The one part with a null stamp: applying it leaves no reset time.
inline constexpr reset_part versions_part{
    {}, reset_tables::versions_one, reset_tables::versions_empty, {}, {}, nullptr};
inline constexpr reset_part events_part{
    reset_tables::events_zero, reset_tables::events_one, {}, {}, {}, &events_stamp};
// The one part that also fills the two averages spans, so the stored averages go back together
// with the sums.
inline constexpr reset_part averages_part{reset_tables::averages_zero,
                                          {},
                                          {},
                                          reset_tables::total_averages_zero,
                                          reset_tables::whole_total_averages_zero,
                                          &averages_stamp};
inline constexpr reset_part codecs_part{reset_tables::codecs_zero, {}, {}, {}, {}, &codecs_stamp};

}  // namespace tallyscope
