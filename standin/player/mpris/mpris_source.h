#pragma once
// A player source that follows an MPRIS player: what the player publishes (its status, its track,
// Seeked, its volume, loop and shuffle) drives the host's player, which alone sends the
// notifications to the module, in the order every other source gets. Time is the host's: the
// player moves on by a second each real second, so the position is kept here and corrected at each
// Seeked, without asking the player for it.
//
// What MPRIS lets a host know, and what it becomes:
// - Stopped to Playing: the track starts with the command play.
// - A new track id while playing: the old track stops, with reason end of file when it had reached
//   its end (within two seconds, or the host's player had ended it there), starting another
//   otherwise; the new one starts with the command default after an end, next otherwise. MPRIS
//   does not say why a track changed (its end, the user's next, a jump in the playlist), so the
//   position is all a host can go by.
// - Playing to Paused and back: pause, then resume. To Stopped: a stop, end of file at the
//   track's end and user otherwise; so is the player leaving the bus. A player that stops at a
//   track's end and plays another at once (VLC does between the tracks of its playlist) goes on
//   through its playlist: the next starts with the command default.
// - Seeked: a seek to the position given, unless it is within a second of where playback is by
//   the clock since it last started, paused, resumed or seeked (no seek, but a player saying
//   where playback is, as VLC does on resume and shortly after each seek; the host's position
//   moves in whole seconds, too coarse for this). With
//   LoopStatus Track, a Seeked back to the start at the track's end is the track played again: it
//   stops (end of file) and starts (default).
// - Volume: a volume change of 20·log10(volume) decibels, -100 for 0.
// - LoopStatus and Shuffle: the active playback order (None 0, Playlist 1, Track 2, Shuffle 4).
// - Metadata that changes while the track id stays: the track's new fields, as dynamic track
//   information.
// - Track changes faster than a play can be (the host's track has played less than a second):
//   merged. The host's track plays on until it has played a second, then the track published by
//   then starts, and the follower says how many tracks in between it passed over.

#include <chrono>
#include <cstddef>
#include <string>

#include "host_output.h"
#include "host_state.h"
#include "notifier.h"
#include "player.h"
#include "published_state.h"
#include "track.h"

namespace tallyscope::standin {

// The host's tracks of published ones, used in turn: the one stopping keeps its fields while its
// stop is delivered, and a follower that runs for months keeps two tracks, not thousands. They
// must outlive the host's player, which keeps the tracks it played in its history.
class followed_tracks {
  public:
    // The next track, named `name` (the file's path, or the player's url or title) with `fields`.
    track& next(const std::string& name, const field_map& fields);

  private:
    track tracks_[2] = {track(""), track("")};
    std::size_t next_ = 0;
};

// What the source drives: the host's player, its notifier for the notifications that are not
// the player's (volume, playback order), the host's state, and where it says what went wrong.
struct followed_host {
    player& playback;
    notifier& notifications;
    host_state& settings;
    host_output& output;
    followed_tracks& tracks;
};

class mpris_source {
  public:
    explicit mpris_source(followed_host host) : host_(host) {}

    // A player is followed from now on; `all` is what it published when it was picked up.
    void picked_up(const player_update& all);
    void changed(const player_update& update);
    void seeked(double position);
    // The followed player left the bus.
    void left();
    // Starts the track published by now when changes were merged and the host's track has
    // played long enough; the session calls it each time it wakes.
    void catch_up();

  private:
    // The host's player ended the track it was given at its length (end of file).
    void take_own_end();
    bool near_end() const;
    // The status as far as the host can follow it: stopped while no track is named.
    playback_status playing_status() const;
    void apply_playback(playback_status was, const std::string& was_id);
    void apply_volume(const player_update& update, bool notify);
    void apply_order(const player_update& update);
    // Starts the published track in the host's player with `command`, at `from`.
    void start(std::uint32_t command, double from = 0);
    // The loaded track (if the host's player has not ended it) stops at its end, and the
    // published one starts with the command default at `from`: the next track, or the same again.
    void follow_end(double from);
    void stop_loaded();
    // Playback is at `position` now, and moves on with the clock when `moving`.
    void anchor(double position, bool moving);
    // Where playback is by the clock.
    double playback_estimate() const;
    // The host's player pauses.
    void pause();
    // The last track stopped at its end a moment ago.
    bool just_ended() const;
    // The host's track started too short a time ago to be a play, were it stopped now.
    bool too_soon() const;
    // Gives the host's track, before it stops, the tracks published while changes were merged
    // that never played, `loaded_of_them` of them being about to start.
    void merge_passed_over(std::size_t loaded_of_them);
    // Says how many tracks published while changes were merged never played, `loaded_of_them`
    // of them having just been started.
    void tell_passed_over(std::size_t loaded_of_them);
    void report(const std::vector<std::string>& problems);
    void message(const std::string& text) { host_.output.message("standin: follow: " + text); }

    followed_host host_;
    playback_status status_ = playback_status::stopped;
    std::optional<published_track> published_;
    track* loaded_ = nullptr;  // the host's track of the published one
    bool ended_own_ = false;   // the host's player ended it at its length
    std::optional<std::chrono::steady_clock::time_point> ended_at_;  // when a track last ended
    std::string loaded_id_;  // the published id of the host's track
    std::chrono::steady_clock::time_point started_at_;
    std::size_t passed_over_ = 0;  // track changes merged since the host's track started
    double anchor_position_ = 0;
    std::chrono::steady_clock::time_point anchor_time_;
    bool anchor_moving_ = false;
    double pickup_position_ = 0;
    std::optional<double> volume_;
    loop_status loop_ = loop_status::none;
    bool shuffle_ = false;
};

}  // namespace tallyscope::standin
