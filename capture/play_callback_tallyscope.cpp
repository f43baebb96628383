/*
 * Maps the host's playback notifications to constant rows and tallies them in the shared store.
 * Starting and stopping carry a code and go through record_coded_event; the other events that
 * write a line go through record_event. Handlers that receive a position or a volume also keep the
 * latest value. A new track does more: it raises the divisor of the total averages and is then
 * sampled.
 */
#include "play_callback_tallyscope.h"

#include <array>

#include "event_tally.h"
#include "sample_new_track.h"

namespace tallyscope {

namespace {

// Indexed by the starting command the host passes.
constexpr std::array<event_row, 7> starting_commands{{
    {{&store::session_starting_default, &store::cfg_starting_default},
     "playback: on_playback_starting (default)"},
    {{&store::session_starting_play, &store::cfg_starting_play},
     "playback: on_playback_starting (play)"},
    {{&store::session_starting_next, &store::cfg_starting_next},
     "playback: on_playback_starting (next)"},
    {{&store::session_starting_previous, &store::cfg_starting_previous},
     "playback: on_playback_starting (previous)"},
    {{&store::session_starting_settrack, &store::cfg_starting_settrack},
     "playback: on_playback_starting (settrack)"},
    {{&store::session_starting_random, &store::cfg_starting_random},
     "playback: on_playback_starting (random)"},
    {{&store::session_starting_resume, &store::cfg_starting_resume},
     "playback: on_playback_starting (resume)"},
}};
// Command 2 raises the starting pair, is kept in last_starting_command and then raises the next
// pair. A row's position is its code, so a row inserted in the middle would shift all the commands
// after it.
constexpr coded_event starting{{&store::session_starting, &store::cfg_starting},
                               &store::last_starting_command,
                               starting_commands};

// Indexed by the stop reason the host passes; "shuting down", with one t, is the exact line.
constexpr std::array<event_row, 4> stop_reasons{{
    {{&store::session_stop_user, &store::cfg_stop_user}, "playback: on_playback_stop (user)"},
    {{&store::session_stop_eof, &store::cfg_stop_eof}, "playback: on_playback_stop (end of file)"},
    {{&store::session_stop_starting_another, &store::cfg_stop_starting_another},
     "playback: on_playback_stop (starting another)"},
    {{&store::session_stop_shutting_down, &store::cfg_stop_shutting_down},
     "playback: on_playback_stop (shuting down)"},
}};
// Reason 1 counts in the stop pair and in the end of file pair. The rows cover reasons 0 to 3; a
// reason of 4 counts in the stop pair alone.
constexpr coded_event stop{
    {&store::session_stop, &store::cfg_stop}, &store::last_stop_reason, stop_reasons};

constexpr event_row new_track{{&store::session_new_track, &store::cfg_new_track},
                              "playback: on_playback_new_track"};
constexpr event_row seek{{&store::session_seek, &store::cfg_seek}, "playback: on_playback_seek"};
constexpr event_row pause{{&store::session_pause, &store::cfg_pause},
                          "playback: on_playback_pause"};
constexpr event_row edited{{&store::session_edited, &store::cfg_edited},
                           "playback: on_playback_edited"};
constexpr event_row dynamic_info{{&store::session_dynamic_info, &store::cfg_dynamic_info},
                                 "playback: on_playback_dynamic_info"};
// Separate from dynamic_info: the two notifications have their own pairs, and neither handler adds
// to the other's.
constexpr event_row dynamic_info_track{
    {&store::session_dynamic_info_track, &store::cfg_dynamic_info_track},
    "playback: on_playback_dynamic_info_track"};
constexpr event_row volume_change{{&store::session_volume_change, &store::cfg_volume_change},
                                  "playback: on_volume_change"};

}  // namespace

// The paused flag is not read.
void play_callback_tallyscope::on_playback_starting(std::uint32_t command, bool) {
    record_coded_event(store_, host_, starting, command);
}

// One call moves two persisted counters that belong to different reset groups: cfg_new_track to
// events and cfg_tracks_started to averages. They can therefore differ after a reset of one group.
void play_callback_tallyscope::on_playback_new_track(metadb_handle* track) {
    const metadb_handle_ptr held(track);
    // cfg_tracks_started shares its session count with cfg_new_track.
    ++store_.cfg_tracks_started;
    record_event(store_, host_, new_track);
    // Runs after cfg_tracks_started is raised, so the track being sampled is already part of the
    // divisor that recompute_total_averages uses.
    sample_new_track(store_, host_, *held);
}

void play_callback_tallyscope::on_playback_stop(std::uint32_t reason) {
    record_coded_event(store_, host_, stop, reason);
}

void play_callback_tallyscope::on_playback_seek(double time) {
    store_.last_seek_time = time;
    record_event(store_, host_, seek);
}

// Pausing and resuming both count.
void play_callback_tallyscope::on_playback_pause(bool) { record_event(store_, host_, pause); }

// The handle is held until the handler returns, though nothing is read from the track.
void play_callback_tallyscope::on_playback_edited(metadb_handle* track) {
    const metadb_handle_ptr held(track);
    record_event(store_, host_, edited);
}

void play_callback_tallyscope::on_playback_dynamic_info(const file_info&) {
    record_event(store_, host_, dynamic_info);
}

void play_callback_tallyscope::on_playback_dynamic_info_track(const file_info&) {
    record_event(store_, host_, dynamic_info_track);
}

// Each call is one second of playback, whatever time it carries; it writes no monitor line.
void play_callback_tallyscope::on_playback_time(double time) {
    // The two persisted counters rise together but are cleared by different resets:
    // cfg_playback_seconds with the times, cfg_track_playback_seconds with the averages, where it
    // is the sum behind total_avg_playback_seconds.
    store_.session_playback_seconds += 1.0;
    ++store_.cfg_playback_seconds;
    ++store_.cfg_track_playback_seconds;
    store_.last_playback_time = time;
}

void play_callback_tallyscope::on_volume_change(float new_volume) {
    store_.last_volume = new_volume;
    record_event(store_, host_, volume_change);
}

// Asks for the full set of playback notifications, since each on_ handler here updates the store.
std::uint32_t play_callback_tallyscope::get_flags() { return flag_on_playback_all; }

}  // namespace tallyscope
