/*
 * Fills a store with one value throughout, so that reports can be measured at the extremes of
 * their counters. Persisted counters are reached through the store's own variable lists, session
 * counters and seconds through tables of member pointers kept here. The averages are derived from
 * those figures, so they are recomputed last, once all the writes are done.
 */
#include "every_counter.h"

#include <array>
#include <type_traits>

#include "averages.h"
#include "cfg_var.h"
#include "session_averages.h"

namespace tallyscope::bench {

namespace {

// The store has no list of its session counters, so they are named here.
constexpr std::array<std::uint32_t store::*, 80> session_counters{{
    &store::session_new_track,
    &store::session_stop,
    &store::session_seek,
    &store::session_pause,
    &store::session_starting,
    &store::session_starting_default,
    &store::session_starting_play,
    &store::session_starting_next,
    &store::session_starting_previous,
    &store::session_starting_settrack,
    &store::session_starting_random,
    &store::session_starting_resume,
    &store::session_edited,
    &store::session_dynamic_info,
    &store::session_dynamic_info_track,
    &store::session_volume_change,
    &store::session_stop_user,
    &store::session_stop_eof,
    &store::session_stop_starting_another,
    &store::session_stop_shutting_down,
    &store::session_selection_change,
    &store::session_playlist_activate,
    &store::session_playback_order_changed,
    &store::session_playlist_created,
    &store::session_playlist_renamed,
    &store::session_playlists_removed,
    &store::session_playlists_reorder,
    &store::session_item_played,
    &store::session_events_sum,
    &store::session_sum_rating,
    &store::session_sum_play_count,
    &store::session_sum_bitrate,
    &store::session_sum_filesize_mib,
    &store::session_sum_length_seconds,
    &store::session_sum_date,
    &store::session_sum_compression,
    &store::session_lossless,
    &store::session_lossy,
    &store::session_channels_mono,
    &store::session_channels_stereo,
    &store::session_channels_other,
    &store::session_rate_11025,
    &store::session_rate_22050,
    &store::session_rate_44100,
    &store::session_rate_48000,
    &store::session_rate_88200,
    &store::session_rate_96000,
    &store::session_rate_192000,
    &store::session_rate_other,
    &store::session_bits_8,
    &store::session_bits_12,
    &store::session_bits_16,
    &store::session_bits_24,
    &store::session_bits_32,
    &store::session_bits_other,
    &store::session_codec_cdda,
    &store::session_codec_shorten,
    &store::session_codec_mp3,
    &store::session_codec_mp2,
    &store::session_codec_flac,
    &store::session_codec_pcm,
    &store::session_codec_monkeys_audio,
    &store::session_codec_tak,
    &store::session_codec_alac,
    &store::session_codec_musepack,
    &store::session_codec_optimfrog,
    &store::session_codec_dualstream,
    &store::session_codec_vorbis,
    &store::session_codec_speex,
    &store::session_codec_true_audio,
    &store::session_codec_wavpack,
    &store::session_codec_wma,
    &store::session_codec_aac,
    &store::session_codec_other,
    &store::session_library_added_items,
    &store::session_library_added,
    &store::session_library_removed_items,
    &store::session_library_removed,
    &store::session_library_modified_items,
    &store::session_library_modified,
}};

// Kept apart from the counters because a pointer to a double member has another type than one to a
// 32-bit member. A double holds every 32-bit value exactly, 4294967295 included.
constexpr std::array<double store::*, 3> session_seconds{{
    &store::session_playback_seconds,
    &store::session_total_seconds,
    &store::session_idle_seconds,
}};

}  // namespace

void set_every_counter(store& tallies, std::uint32_t value) {
    // The lambda is instantiated for each kind of variable in the lists, and only cfg_uint ones
    // are assigned; the others keep what they had. decltype(var) is a reference type here, so
    // without remove_cvref_t the comparison would never hold and no persisted counter would be
    // set.
    for_each_var(tallies.lists, [value](auto& var) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(var)>, cfg_uint>) var = value;
    });
    // The table's size must match its 80 entries. Removing an entry without lowering the size
    // would leave a null member pointer at the end, and writing through that is undefined; a
    // counter missing from the table would silently keep its old value.
    for (const auto counter : session_counters) tallies.*counter = value;
    for (const auto seconds : session_seconds) tallies.*seconds = value;
    // With the counts at 0 these leave the averages at 0, as a fresh store has them.
    recompute_session_averages(tallies);
    // Comes after the persisted counters are written, since averages computed earlier would belong
    // to the previous values.
    recompute_total_averages(tallies);
}

}  // namespace tallyscope::bench
