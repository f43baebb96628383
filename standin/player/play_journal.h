#pragma once
// What the player tells the host's record of plays: a track started, a track stopped. Every
// source that drives the player (a script, audio files, the shell, a followed player) is recorded
// alike, since only the player starts and stops tracks.

#include <cstddef>
#include <cstdint>

#include "track.h"

namespace tallyscope::standin {

struct finished_play {
    const track& played;
    std::uint32_t start_command;
    std::uint32_t stop_reason;
    // Seconds of playback that passed while it was loaded and not paused; seeks add nothing.
    double played_seconds;
    // Whether it reached the played-item notification.
    bool counted;
    // Tracks passed over while it played (player::pass_over).
    std::size_t passed_over;
};

class play_journal {
  public:
    virtual void play_started(const track& started) = 0;
    virtual void play_finished(const finished_play& play) = 0;

  protected:
    ~play_journal() = default;
};

}  // namespace tallyscope::standin
