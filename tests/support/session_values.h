/*
 * Reads session fields of a store into a map from name to number and tells which numbers differ
 * between two such maps. Two tables pair each name with a pointer to a member, and session_values
 * follows those pointers for the store it is given. A test takes one map before the call it
 * examines and one after, then hands both to changed_names in that order. Nothing here checks the
 * tables against the store: a field that is in neither table can change without a test seeing it.
 */
#pragma once
// Every session counter of the store by name, written out apart from the component's tables, so a
// test can tell which ones a call moved.

#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "store.h"

namespace tallyscope::testing {

// clang-format off
inline constexpr std::pair<std::string_view, std::uint32_t store::*> session_counters[] = {
    {"session_new_track", &store::session_new_track},
    {"session_stop", &store::session_stop},
    {"session_seek", &store::session_seek},
    {"session_pause", &store::session_pause},
    {"session_starting", &store::session_starting},
    {"session_starting_default", &store::session_starting_default},
    {"session_starting_play", &store::session_starting_play},
    {"session_starting_next", &store::session_starting_next},
    {"session_starting_previous", &store::session_starting_previous},
    {"session_starting_settrack", &store::session_starting_settrack},
    {"session_starting_random", &store::session_starting_random},
    {"session_starting_resume", &store::session_starting_resume},
    {"session_edited", &store::session_edited},
    {"session_dynamic_info", &store::session_dynamic_info},
    {"session_dynamic_info_track", &store::session_dynamic_info_track},
    {"session_volume_change", &store::session_volume_change},
    {"session_stop_user", &store::session_stop_user},
    {"session_stop_eof", &store::session_stop_eof},
    {"session_stop_starting_another", &store::session_stop_starting_another},
    {"session_stop_shutting_down", &store::session_stop_shutting_down},
    {"session_selection_change", &store::session_selection_change},
    {"session_playlist_activate", &store::session_playlist_activate},
    {"session_playback_order_changed", &store::session_playback_order_changed},
    {"session_playlist_created", &store::session_playlist_created},
    {"session_playlist_renamed", &store::session_playlist_renamed},
    {"session_playlists_removed", &store::session_playlists_removed},
    {"session_playlists_reorder", &store::session_playlists_reorder},
    {"session_item_played", &store::session_item_played},
    {"session_events_sum", &store::session_events_sum},
    {"session_sum_rating", &store::session_sum_rating},
    {"session_sum_play_count", &store::session_sum_play_count},
    {"session_sum_bitrate", &store::session_sum_bitrate},
    {"session_sum_filesize_mib", &store::session_sum_filesize_mib},
    {"session_sum_length_seconds", &store::session_sum_length_seconds},
    {"session_sum_date", &store::session_sum_date},
    {"session_sum_compression", &store::session_sum_compression},
    {"session_lossless", &store::session_lossless},
    {"session_lossy", &store::session_lossy},
    {"session_channels_mono", &store::session_channels_mono},
    {"session_channels_stereo", &store::session_channels_stereo},
    {"session_channels_other", &store::session_channels_other},
    {"session_rate_11025", &store::session_rate_11025},
    {"session_rate_22050", &store::session_rate_22050},
    {"session_rate_44100", &store::session_rate_44100},
    {"session_rate_48000", &store::session_rate_48000},
    {"session_rate_88200", &store::session_rate_88200},
    {"session_rate_96000", &store::session_rate_96000},
    {"session_rate_192000", &store::session_rate_192000},
    {"session_rate_other", &store::session_rate_other},
    {"session_bits_8", &store::session_bits_8},
    {"session_bits_12", &store::session_bits_12},
    {"session_bits_16", &store::session_bits_16},
    {"session_bits_24", &store::session_bits_24},
    {"session_bits_32", &store::session_bits_32},
    {"session_bits_other", &store::session_bits_other},
    {"session_codec_cdda", &store::session_codec_cdda},
    {"session_codec_shorten", &store::session_codec_shorten},
    {"session_codec_mp3", &store::session_codec_mp3},
    {"session_codec_mp2", &store::session_codec_mp2},
    {"session_codec_flac", &store::session_codec_flac},
    {"session_codec_pcm", &store::session_codec_pcm},
    {"session_codec_monkeys_audio", &store::session_codec_monkeys_audio},
    {"session_codec_tak", &store::session_codec_tak},
    {"session_codec_alac", &store::session_codec_alac},
    {"session_codec_musepack", &store::session_codec_musepack},
    {"session_codec_optimfrog", &store::session_codec_optimfrog},
    {"session_codec_dualstream", &store::session_codec_dualstream},
    {"session_codec_vorbis", &store::session_codec_vorbis},
    {"session_codec_speex", &store::session_codec_speex},
    {"session_codec_true_audio", &store::session_codec_true_audio},
    {"session_codec_wavpack", &store::session_codec_wavpack},
    {"session_codec_wma", &store::session_codec_wma},
    {"session_codec_aac", &store::session_codec_aac},
    {"session_codec_other", &store::session_codec_other},
    {"session_library_added_items", &store::session_library_added_items},
    {"session_library_added", &store::session_library_added},
    {"session_library_removed_items", &store::session_library_removed_items},
    {"session_library_removed", &store::session_library_removed},
    {"session_library_modified_items", &store::session_library_modified_items},
    {"session_library_modified", &store::session_library_modified},
};

// A table of its own because a pointer to a double member has another type than a pointer to a
// std::uint32_t member, so the two kinds cannot share one array. A name must not stand in both
// tables, as session_values puts them into one map.
inline constexpr std::pair<std::string_view, double store::*> session_seconds[] = {
    {"session_playback_seconds", &store::session_playback_seconds},
    {"session_total_seconds", &store::session_total_seconds},
    {"session_idle_seconds", &store::session_idle_seconds},
};
// clang-format on

// Every session counter's value, by name.
inline std::map<std::string_view, double> session_values(const store& s) {
    // The keys view the string literals of the tables, which last as long as the program, and the
    // values are copies. The map therefore stays valid, and keeps the old numbers, when the store
    // changes or is gone.
    std::map<std::string_view, double> values;
    // A double holds every 32-bit count exactly, up to 4294967295, so two different counts never
    // become equal here. Assigning by name means that a name listed twice would keep only its last
    // value, without an error.
    for (const auto& [name, member] : session_counters) values[name] = s.*member;
    // These are copied without rounding, so even the smallest difference in a time counts as a
    // change later.
    for (const auto& [name, member] : session_seconds) values[name] = s.*member;
    return values;
}

// The names whose value differs between two pictures of the same names.
template <class Value>
std::vector<std::string_view> changed_names(const std::map<std::string_view, Value>& before,
                                            const std::map<std::string_view, Value>& after) {
    // Filled in the order of the map, which is sorted by name and not in the order of the tables:
    // when both moved, session_seek comes before session_stop. An expected list that is compared
    // in order must be sorted the same way.
    std::vector<std::string_view> names;
    // Goes by the names of the later map: one missing from the earlier map makes at() throw
    // std::out_of_range, while one found only in the earlier map is passed over. With
    // session_pause going from 2 to 3 and session_seek staying at 5, only session_pause is added.
    for (const auto& [name, value] : after)
        if (before.at(name) != value) names.push_back(name);
    // Empty when no value differs. A value that fell is listed just as one that rose, without the
    // amount. The names view the same text as the keys, so they stay valid after both maps are
    // gone for as long as that text exists.
    return names;
}

}  // namespace tallyscope::testing
