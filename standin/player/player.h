#pragma once
// The host's player: the track that is loaded, its position, the pause state, the queue of tracks
// to come and the history of tracks played, moved by the user's commands and by time. Each change
// goes out as the playback notification a player sends for it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "play_journal.h"
#include "track.h"

namespace tallyscope::standin {

class playback_events {
  public:
    virtual void playback_starting(std::uint32_t command) = 0;
    virtual void playback_new_track(track& started) = 0;
    virtual void playback_stop(std::uint32_t reason) = 0;
    virtual void playback_seek(double position) = 0;
    virtual void playback_pause(bool paused) = 0;
    virtual void playback_time(double position) = 0;
    virtual void item_played(track& played) = 0;

  protected:
    ~playback_events() = default;
};

class player {
  public:
    // A track counts as played once its played time reaches half its length or this, whichever
    // comes first.
    static constexpr double played_threshold_seconds = 240;

    // `stop_after_current` is the host's option, read whenever a track ends.
    player(playback_events& events, const bool& stop_after_current)
        : events_(events), stop_after_current_(stop_after_current) {}

    // True while a track is loaded, paused or not.
    bool is_playing() const noexcept { return current_ != nullptr; }
    bool is_paused() const noexcept { return paused_; }
    // True while seconds of playback pass: a track is loaded and not paused.
    bool is_advancing() const noexcept { return current_ != nullptr && !paused_; }
    track* current() const noexcept { return current_; }
    double position() const noexcept { return position_; }

    // Starts `next` with `command`; a track that is loaded is stopped first (starting another).
    // `from` is where it starts: a player that is picked up mid-track is already there.
    void play(track& next, std::uint32_t command, double from = 0);
    void enqueue(track& later);
    // The first queued track, with the command next; the loaded one goes to the history.
    void next();
    // The last track of the history, with the command previous; the loaded one goes back to
    // the front of the queue.
    void previous();
    void stop(std::uint32_t reason);
    void pause();
    void resume();
    // Moves to `position`, at most the track's length; reaching the length ends the track.
    void seek(double position);
    // One second of host time has passed: a track that plays and is not paused moves on by one
    // second, may count as played, and ends at its length. True when playback still advances.
    bool second_passed();
    // Begins a run of plain seconds: how many of the coming seconds, at most `at_most`, are plain
    // for the player. In each the loaded track moves on by a second and its time is told, and it
    // does not count as played (whether it ends is seen in each). 0 when playback does not
    // advance.
    std::uint64_t begin_plain_seconds(std::uint64_t at_most) noexcept;
    // One second of the run passes as second_passed lets it pass, with the time told by
    // `tell(position)`, which does what the events' playback_time does. False when the track ended
    // in it, which has ended it as second_passed does: the run ends there.
    template <class Tell>
    bool plain_second_passed(Tell&& tell) {
        const double position = position_ += 1;
        played_ += 1;
        // Whether the track ends in this second is known before its time is told: the module
        // reaches the player only to read it, so the end and the position stay as they are, and
        // nothing needs reading again after the call. Never true for a track without a length,
        // whose end is not a number.
        if (position >= plain_end_) [[unlikely]]
            return last_plain_second(tell);
        tell(position);
        return true;
    }
    // The host shuts down: a loaded track stops (shutting down); queue and history are dropped.
    void shut_down();
    // `gone`, which is not the loaded track, leaves the queue and the history: the host drops it.
    void forget(const track& gone);
    // The tracks that a source changed to and from while the loaded one played, each for too
    // short a time to be a play, number `tracks`: merged into the loaded track's play.
    void pass_over(std::size_t tracks) noexcept {
        if (current_) passed_over_ = tracks;
    }
    // Where each track that starts and stops is recorded; none when null.
    void keep_journal(play_journal* journal) noexcept { journal_ = journal; }

  private:
    // The second of a run in which the track ends, once it has moved on: its time is told, and
    // the track ends. Out of the run's loop, which then holds nothing for it.
    template <class Tell>
    [[gnu::cold, gnu::noinline]] bool last_plain_second(Tell& tell) {
        tell(position_);
        end_of_track();
        return false;
    }
    static bool counts_as_played(double played, double length) noexcept {
        return (length > 0 && played * 2 >= length) || played >= played_threshold_seconds;
    }
    static bool reaches_end(double position, double length) noexcept {
        return length > 0 && position >= length;
    }
    void start(track& next, std::uint32_t command, double from = 0);
    // Stops the loaded track with `reason` and files it in the history.
    void stop_current(std::uint32_t reason);
    // Stops the loaded track with `reason`, recording it in the journal; returns it.
    track* stop_loaded(std::uint32_t reason);
    // The loaded track stops (end of file) and the next queued one starts, unless playback is to
    // stop after the current track.
    void end_of_track();
    track& require_current(const char* what) const;

    playback_events& events_;
    const bool& stop_after_current_;
    play_journal* journal_ = nullptr;
    track* current_ = nullptr;
    std::uint32_t start_command_ = 0;
    double position_ = 0;
    double played_ = 0;
    bool paused_ = false;
    bool counted_as_played_ = false;
    // In a run of plain seconds, the position at which the track ends.
    double plain_end_ = 0;
    std::size_t passed_over_ = 0;
    std::deque<track*> queue_;
    std::vector<track*> history_;
};

}  // namespace tallyscope::standin
