/*
 * Gathers in one object the figures that survive a restart, the ones that last for a session and
 * the averages worked out from them. Handlers move a session counter and its persisted namesake
 * together through a counter_pair, config_io walks the lists to save and restore the persisted
 * side, and the init hook refreshes the total averages. The members are public and carry no
 * locking or consistency checks, so the code that changes them has to keep related figures in
 * step.
 */
#pragma once
// Every figure the component keeps: the persisted variables of the catalogue, constructed in
// catalogue order, their session twins, and the values derived from them. The module holds one
// instance; handlers, reports and commands are given it by reference.

#include <cstdint>
#include <string>

#include "catalogue.h"
#include "cfg_var.h"

namespace tallyscope {

// Members are initialized in declaration order, and each persisted one links itself at the head of
// the lists. Declaration order thus fixes the order of the saved records, last member first:
// cfg_monitor_events opens the stream and cfg_new_track closes it. Moving a member changes that
// order but not what a restore yields, because records are matched by GUID.
struct store {
    store() = default;
    // The lists hold raw pointers to members of this very object, and a copy's links would lead
    // back into the original. Deleting the copy operations also rules out implicit moves, so a
    // store stays where it was built.
    store(const store&) = delete;
    store& operator=(const store&) = delete;

    // The two lists of persisted variables; declared first so that it exists before any of them.
    cfg_var_lists lists;

    // Persisted variables, in catalogue order.
    cfg_uint cfg_new_track{catalogue_entry("cfg_new_track"), lists};
    // There is no session_tracks_started, so TALLYSCOPE_TWINS cannot form a pair from this
    // variable; it has to be changed on its own.
    cfg_uint cfg_tracks_started{catalogue_entry("cfg_tracks_started"), lists};
    cfg_uint cfg_stop{catalogue_entry("cfg_stop"), lists};
    cfg_uint cfg_seek{catalogue_entry("cfg_seek"), lists};
    cfg_uint cfg_pause{catalogue_entry("cfg_pause"), lists};
    cfg_uint cfg_starting{catalogue_entry("cfg_starting"), lists};
    cfg_uint cfg_starting_default{catalogue_entry("cfg_starting_default"), lists};
    cfg_uint cfg_starting_play{catalogue_entry("cfg_starting_play"), lists};
    cfg_uint cfg_starting_next{catalogue_entry("cfg_starting_next"), lists};
    cfg_uint cfg_starting_previous{catalogue_entry("cfg_starting_previous"), lists};
    cfg_uint cfg_starting_settrack{catalogue_entry("cfg_starting_settrack"), lists};
    cfg_uint cfg_starting_random{catalogue_entry("cfg_starting_random"), lists};
    cfg_uint cfg_starting_resume{catalogue_entry("cfg_starting_resume"), lists};
    cfg_uint cfg_edited{catalogue_entry("cfg_edited"), lists};
    cfg_uint cfg_dynamic_info{catalogue_entry("cfg_dynamic_info"), lists};
    cfg_uint cfg_dynamic_info_track{catalogue_entry("cfg_dynamic_info_track"), lists};
    cfg_uint cfg_volume_change{catalogue_entry("cfg_volume_change"), lists};
    cfg_uint cfg_stop_user{catalogue_entry("cfg_stop_user"), lists};
    cfg_uint cfg_stop_eof{catalogue_entry("cfg_stop_eof"), lists};
    cfg_uint cfg_stop_starting_another{catalogue_entry("cfg_stop_starting_another"), lists};
    cfg_uint cfg_stop_shutting_down{catalogue_entry("cfg_stop_shutting_down"), lists};
    // Counts whole seconds, while its session twin is a double. counter_pair expects a 32-bit
    // session member, so this variable, cfg_total_seconds and cfg_idle_seconds cannot be moved by
    // add_to_pair.
    cfg_uint cfg_playback_seconds{catalogue_entry("cfg_playback_seconds"), lists};
    // Persisted only: no session member has this name.
    cfg_uint cfg_track_playback_seconds{catalogue_entry("cfg_track_playback_seconds"), lists};
    // The clock adds 1 per tick handled, whatever time really passed between two ticks. At that
    // pace 32 bits last about 136 years before the value wraps to 0.
    cfg_uint cfg_total_seconds{catalogue_entry("cfg_total_seconds"), lists};
    cfg_uint cfg_idle_seconds{catalogue_entry("cfg_idle_seconds"), lists};
    // on_init raises this and cfg_event_sessions together. As separate variables, either can be
    // set back without losing the other.
    cfg_uint cfg_sessions{catalogue_entry("cfg_sessions"), lists};
    cfg_uint cfg_event_sessions{catalogue_entry("cfg_event_sessions"), lists};
    cfg_uint cfg_selection_change{catalogue_entry("cfg_selection_change"), lists};
    cfg_uint cfg_playlist_activate{catalogue_entry("cfg_playlist_activate"), lists};
    cfg_uint cfg_playback_order_changed{catalogue_entry("cfg_playback_order_changed"), lists};
    cfg_uint cfg_playlist_created{catalogue_entry("cfg_playlist_created"), lists};
    cfg_uint cfg_playlist_renamed{catalogue_entry("cfg_playlist_renamed"), lists};
    cfg_uint cfg_playlists_removed{catalogue_entry("cfg_playlists_removed"), lists};
    cfg_uint cfg_playlists_reorder{catalogue_entry("cfg_playlists_reorder"), lists};
    cfg_uint cfg_item_played{catalogue_entry("cfg_item_played"), lists};
    cfg_uint cfg_events_sum{catalogue_entry("cfg_events_sum"), lists};
    // The sums share the 32-bit wrap of every cfg_uint: 4294967290 plus 10 leaves 4, and an
    // average taken from the sum afterwards drops with it.
    cfg_uint cfg_sum_rating{catalogue_entry("cfg_sum_rating"), lists};
    cfg_uint cfg_sum_play_count{catalogue_entry("cfg_sum_play_count"), lists};
    cfg_uint cfg_sum_bitrate{catalogue_entry("cfg_sum_bitrate"), lists};
    cfg_uint cfg_sum_filesize_mib{catalogue_entry("cfg_sum_filesize_mib"), lists};
    cfg_uint cfg_sum_length_seconds{catalogue_entry("cfg_sum_length_seconds"), lists};
    cfg_uint cfg_sum_date{catalogue_entry("cfg_sum_date"), lists};
    cfg_uint cfg_sum_compression{catalogue_entry("cfg_sum_compression"), lists};
    // Nothing in the store ties the counters of a group to each other or to a common total, so
    // code that clears one member of a group has to deal with the others itself.
    cfg_uint cfg_lossless{catalogue_entry("cfg_lossless"), lists};
    cfg_uint cfg_lossy{catalogue_entry("cfg_lossy"), lists};
    cfg_uint cfg_channels_mono{catalogue_entry("cfg_channels_mono"), lists};
    cfg_uint cfg_channels_stereo{catalogue_entry("cfg_channels_stereo"), lists};
    cfg_uint cfg_channels_other{catalogue_entry("cfg_channels_other"), lists};
    // Another counter in such a group takes three things: a catalogue row whose name matches the
    // string given here, the persisted member, and a session member with the same ending. Without
    // the last, TALLYSCOPE_TWINS does not compile for it.
    cfg_uint cfg_rate_11025{catalogue_entry("cfg_rate_11025"), lists};
    cfg_uint cfg_rate_22050{catalogue_entry("cfg_rate_22050"), lists};
    cfg_uint cfg_rate_44100{catalogue_entry("cfg_rate_44100"), lists};
    cfg_uint cfg_rate_48000{catalogue_entry("cfg_rate_48000"), lists};
    cfg_uint cfg_rate_88200{catalogue_entry("cfg_rate_88200"), lists};
    cfg_uint cfg_rate_96000{catalogue_entry("cfg_rate_96000"), lists};
    cfg_uint cfg_rate_192000{catalogue_entry("cfg_rate_192000"), lists};
    cfg_uint cfg_rate_other{catalogue_entry("cfg_rate_other"), lists};
    cfg_uint cfg_bits_8{catalogue_entry("cfg_bits_8"), lists};
    cfg_uint cfg_bits_12{catalogue_entry("cfg_bits_12"), lists};
    cfg_uint cfg_bits_16{catalogue_entry("cfg_bits_16"), lists};
    cfg_uint cfg_bits_24{catalogue_entry("cfg_bits_24"), lists};
    cfg_uint cfg_bits_32{catalogue_entry("cfg_bits_32"), lists};
    cfg_uint cfg_bits_other{catalogue_entry("cfg_bits_other"), lists};
    // Has no session twin, yet it is linked, saved and restored like its neighbours. If the member
    // were removed, its stored record would be skipped as an unknown GUID and be gone after the
    // next save.
    cfg_uint cfg_unused_A416{catalogue_entry("cfg_unused_A416"), lists};
    cfg_uint cfg_codec_cdda{catalogue_entry("cfg_codec_cdda"), lists};
    cfg_uint cfg_codec_shorten{catalogue_entry("cfg_codec_shorten"), lists};
    cfg_uint cfg_codec_mp3{catalogue_entry("cfg_codec_mp3"), lists};
    cfg_uint cfg_codec_mp2{catalogue_entry("cfg_codec_mp2"), lists};
    cfg_uint cfg_codec_flac{catalogue_entry("cfg_codec_flac"), lists};
    cfg_uint cfg_codec_pcm{catalogue_entry("cfg_codec_pcm"), lists};
    cfg_uint cfg_codec_monkeys_audio{catalogue_entry("cfg_codec_monkeys_audio"), lists};
    cfg_uint cfg_codec_tak{catalogue_entry("cfg_codec_tak"), lists};
    cfg_uint cfg_codec_alac{catalogue_entry("cfg_codec_alac"), lists};
    cfg_uint cfg_codec_musepack{catalogue_entry("cfg_codec_musepack"), lists};
    cfg_uint cfg_codec_optimfrog{catalogue_entry("cfg_codec_optimfrog"), lists};
    cfg_uint cfg_codec_dualstream{catalogue_entry("cfg_codec_dualstream"), lists};
    cfg_uint cfg_codec_vorbis{catalogue_entry("cfg_codec_vorbis"), lists};
    cfg_uint cfg_codec_speex{catalogue_entry("cfg_codec_speex"), lists};
    cfg_uint cfg_codec_true_audio{catalogue_entry("cfg_codec_true_audio"), lists};
    cfg_uint cfg_codec_wavpack{catalogue_entry("cfg_codec_wavpack"), lists};
    cfg_uint cfg_codec_wma{catalogue_entry("cfg_codec_wma"), lists};
    cfg_uint cfg_codec_aac{catalogue_entry("cfg_codec_aac"), lists};
    cfg_uint cfg_codec_other{catalogue_entry("cfg_codec_other"), lists};
    // The stamp groups are reached through the member pointers in reset_stamp.h, so their order
    // here is independent of the order in which the init hook stamps them.
    cfg_uint cfg_codecs_reset_year{catalogue_entry("cfg_codecs_reset_year"), lists};
    cfg_uint cfg_codecs_reset_month{catalogue_entry("cfg_codecs_reset_month"), lists};
    cfg_uint cfg_codecs_reset_day{catalogue_entry("cfg_codecs_reset_day"), lists};
    cfg_uint cfg_codecs_reset_hour{catalogue_entry("cfg_codecs_reset_hour"), lists};
    cfg_uint cfg_codecs_reset_minute{catalogue_entry("cfg_codecs_reset_minute"), lists};
    cfg_uint cfg_codecs_reset_second{catalogue_entry("cfg_codecs_reset_second"), lists};
    // The year alone decides whether a group is stamped at session start. With a year of 0, the
    // other five fields are overwritten whatever they hold.
    cfg_uint cfg_averages_reset_year{catalogue_entry("cfg_averages_reset_year"), lists};
    cfg_uint cfg_averages_reset_month{catalogue_entry("cfg_averages_reset_month"), lists};
    cfg_uint cfg_averages_reset_day{catalogue_entry("cfg_averages_reset_day"), lists};
    cfg_uint cfg_averages_reset_hour{catalogue_entry("cfg_averages_reset_hour"), lists};
    cfg_uint cfg_averages_reset_minute{catalogue_entry("cfg_averages_reset_minute"), lists};
    cfg_uint cfg_averages_reset_second{catalogue_entry("cfg_averages_reset_second"), lists};
    cfg_uint cfg_events_reset_year{catalogue_entry("cfg_events_reset_year"), lists};
    // Months follow SYSTEMTIME and run from 1 to 12, so March is stored as 3.
    cfg_uint cfg_events_reset_month{catalogue_entry("cfg_events_reset_month"), lists};
    cfg_uint cfg_events_reset_day{catalogue_entry("cfg_events_reset_day"), lists};
    cfg_uint cfg_events_reset_hour{catalogue_entry("cfg_events_reset_hour"), lists};
    cfg_uint cfg_events_reset_minute{catalogue_entry("cfg_events_reset_minute"), lists};
    cfg_uint cfg_events_reset_second{catalogue_entry("cfg_events_reset_second"), lists};
    cfg_uint cfg_times_reset_year{catalogue_entry("cfg_times_reset_year"), lists};
    cfg_uint cfg_times_reset_month{catalogue_entry("cfg_times_reset_month"), lists};
    cfg_uint cfg_times_reset_day{catalogue_entry("cfg_times_reset_day"), lists};
    // Hour, minute and second may rightly be 0, at midnight for instance, which is why they cannot
    // serve as the mark of a group never stamped.
    cfg_uint cfg_times_reset_hour{catalogue_entry("cfg_times_reset_hour"), lists};
    cfg_uint cfg_times_reset_minute{catalogue_entry("cfg_times_reset_minute"), lists};
    cfg_uint cfg_times_reset_second{catalogue_entry("cfg_times_reset_second"), lists};
    // Versions joined by a comma and a space, oldest first. record_host_version only appends once
    // a last version is known, so the text grows with each change of version.
    cfg_string cfg_version_history{catalogue_entry("cfg_version_history"), lists};
    // Empty means that no version was recorded yet. Clearing this variable alone therefore has a
    // wider effect: the next session start replaces the whole history with the current version and
    // sets the count back to 1.
    cfg_string cfg_last_version{catalogue_entry("cfg_last_version"), lists};
    // Counts changes rather than distinct versions, since only the last one is compared: running
    // A, then B, then A again gives 3.
    cfg_uint cfg_installed_versions{catalogue_entry("cfg_installed_versions"), lists};
    // This counter and cfg_library_added are separate pairs. add_to_pair moves one pair per call,
    // so a handler that wants both to move has to make two calls.
    cfg_uint cfg_library_added_items{catalogue_entry("cfg_library_added_items"), lists};
    cfg_uint cfg_library_added{catalogue_entry("cfg_library_added"), lists};
    cfg_uint cfg_library_removed_items{catalogue_entry("cfg_library_removed_items"), lists};
    cfg_uint cfg_library_removed{catalogue_entry("cfg_library_removed"), lists};
    cfg_uint cfg_library_modified_items{catalogue_entry("cfg_library_modified_items"), lists};
    cfg_uint cfg_library_modified{catalogue_entry("cfg_library_modified"), lists};
    // for_each_var casts by the type in the catalogue row, not by the member's declared type, so
    // the row must say boolean here, just as it must say u32 for a cfg_uint and text for a
    // cfg_string. The record of this switch takes 21 bytes: 16 of GUID, 4 of size and 1 of
    // payload.
    cfg_bool cfg_monitor_events{catalogue_entry("cfg_monitor_events"), lists};

    // Session twins: zero at load, never saved, never cleared by a command.
    std::uint32_t session_new_track = 0;
    // The twins are plain integers that link into no list, so neither save nor restore can see
    // them. What follows session_ must be spelled exactly as what follows cfg_ in the persisted
    // member, because TALLYSCOPE_TWINS builds both names from one word.
    std::uint32_t session_stop = 0;
    std::uint32_t session_seek = 0;
    std::uint32_t session_pause = 0;
    std::uint32_t session_starting = 0;
    std::uint32_t session_starting_default = 0;
    std::uint32_t session_starting_play = 0;
    std::uint32_t session_starting_next = 0;
    std::uint32_t session_starting_previous = 0;
    std::uint32_t session_starting_settrack = 0;
    std::uint32_t session_starting_random = 0;
    std::uint32_t session_starting_resume = 0;
    std::uint32_t session_edited = 0;
    std::uint32_t session_dynamic_info = 0;
    std::uint32_t session_dynamic_info_track = 0;
    std::uint32_t session_volume_change = 0;
    std::uint32_t session_stop_user = 0;
    std::uint32_t session_stop_eof = 0;
    std::uint32_t session_stop_starting_another = 0;
    std::uint32_t session_stop_shutting_down = 0;
    // The three session times are doubles, so fractions of a second can add up here that the
    // persisted whole seconds cannot hold.
    double session_playback_seconds = 0.0;
    // Grows by exactly 1.0 per tick. A double holds whole numbers of this size exactly, so no
    // rounding error builds up.
    double session_total_seconds = 0.0;
    double session_idle_seconds = 0.0;
    std::uint32_t session_selection_change = 0;
    std::uint32_t session_playlist_activate = 0;
    std::uint32_t session_playback_order_changed = 0;
    std::uint32_t session_playlist_created = 0;
    std::uint32_t session_playlist_renamed = 0;
    std::uint32_t session_playlists_removed = 0;
    std::uint32_t session_playlists_reorder = 0;
    std::uint32_t session_item_played = 0;
    std::uint32_t session_events_sum = 0;
    // add_to_pair gives both scopes the same amount, but writing the total scope leaves this side
    // alone. After a total has been cleared, the session figure can therefore be the larger of the
    // two.
    std::uint32_t session_sum_rating = 0;
    std::uint32_t session_sum_play_count = 0;
    std::uint32_t session_sum_bitrate = 0;
    std::uint32_t session_sum_filesize_mib = 0;
    std::uint32_t session_sum_length_seconds = 0;
    std::uint32_t session_sum_date = 0;
    std::uint32_t session_sum_compression = 0;
    std::uint32_t session_lossless = 0;
    std::uint32_t session_lossy = 0;
    std::uint32_t session_channels_mono = 0;
    std::uint32_t session_channels_stereo = 0;
    std::uint32_t session_channels_other = 0;
    std::uint32_t session_rate_11025 = 0;
    std::uint32_t session_rate_22050 = 0;
    std::uint32_t session_rate_44100 = 0;
    std::uint32_t session_rate_48000 = 0;
    std::uint32_t session_rate_88200 = 0;
    std::uint32_t session_rate_96000 = 0;
    std::uint32_t session_rate_192000 = 0;
    std::uint32_t session_rate_other = 0;
    std::uint32_t session_bits_8 = 0;
    std::uint32_t session_bits_12 = 0;
    std::uint32_t session_bits_16 = 0;
    std::uint32_t session_bits_24 = 0;
    std::uint32_t session_bits_32 = 0;
    std::uint32_t session_bits_other = 0;
    // The persisted block has cfg_unused_A416 just before its codec counters and this block has no
    // counterpart, so the two must be matched by name and not by position.
    std::uint32_t session_codec_cdda = 0;
    std::uint32_t session_codec_shorten = 0;
    std::uint32_t session_codec_mp3 = 0;
    std::uint32_t session_codec_mp2 = 0;
    std::uint32_t session_codec_flac = 0;
    std::uint32_t session_codec_pcm = 0;
    std::uint32_t session_codec_monkeys_audio = 0;
    std::uint32_t session_codec_tak = 0;
    std::uint32_t session_codec_alac = 0;
    std::uint32_t session_codec_musepack = 0;
    std::uint32_t session_codec_optimfrog = 0;
    std::uint32_t session_codec_dualstream = 0;
    std::uint32_t session_codec_vorbis = 0;
    std::uint32_t session_codec_speex = 0;
    std::uint32_t session_codec_true_audio = 0;
    std::uint32_t session_codec_wavpack = 0;
    std::uint32_t session_codec_wma = 0;
    std::uint32_t session_codec_aac = 0;
    std::uint32_t session_codec_other = 0;
    std::uint32_t session_library_added_items = 0;
    std::uint32_t session_library_added = 0;
    std::uint32_t session_library_removed_items = 0;
    std::uint32_t session_library_removed = 0;
    std::uint32_t session_library_modified_items = 0;
    std::uint32_t session_library_modified = 0;

    // Session averages, written by the new-track handler.
    double session_avg_playback_seconds = 0.0;
    // Changing a session sum does not refresh these averages: each keeps the figure last written
    // to it, and is 0 before the first write.
    double session_avg_rating = 0.0;
    double session_avg_play_count = 0.0;
    double session_avg_bitrate = 0.0;
    // An integer, unlike most averages around it: a mean of 4.7 assigned here is cut to 4.
    std::uint32_t session_avg_filesize_mib = 0;
    double session_avg_length_seconds = 0.0;
    // Whole here but a double in total_avg_date, so one member-pointer type cannot serve both
    // scopes.
    std::uint32_t session_avg_date = 0;
    std::uint32_t session_avg_compression = 0;
    double session_played_percent = 0.0;

    // Total averages, recomputed from the persisted sums.
    double total_avg_playback_seconds = 0.0;
    // These are not saved. A newly built store has them at 0 even when the restored sums are not,
    // which is why on_init calls recompute_total_averages; code that changes the persisted sums
    // has to do the same for the averages to follow.
    double total_avg_rating = 0.0;
    double total_avg_play_count = 0.0;
    double total_avg_bitrate = 0.0;
    std::uint32_t total_avg_filesize_mib = 0;
    double total_avg_length_seconds = 0.0;
    double total_avg_date = 0.0;
    std::uint32_t total_avg_compression = 0;
    double total_played_percent = 0.0;

    // The last values that playback notifications carried.
    std::uint32_t last_starting_command = 0;
    // Starts at 0, so a 0 may simply mean that no stop has been notified in this session.
    std::uint32_t last_stop_reason = 0;
    // Replaced by each new value, not added up, so earlier positions cannot be recovered from it.
    double last_seek_time = 0.0;
    double last_playback_time = 0.0;
    // Single precision, unlike the times above: 0.1f stored here does not compare equal to the
    // double 0.1.
    float last_volume = 0.0f;

    // The host version seen at the start of this session.
    std::string host_version_text;
    // The identifier the system gave the one-second clock; 0 until it is created.
    std::uintptr_t timer_id = 0;
};

}  // namespace tallyscope
