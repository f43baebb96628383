/*
 * Moves tracks between a queue, the loaded slot and a history, and turns commands and passing
 * seconds into events and journal entries. A change of track runs stop_loaded and then start, so
 * the old stop is reported before the new start. State is updated before the matching event goes
 * out. Tracks are held by bare pointer, so they must outlive their place here.
 */
#include "player.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "command_failed.h"
#include "play_callback.h"

namespace tallyscope::standin {

track& player::require_current(const char* what) const {
    if (!current_)
        throw command_failed(std::string("nothing is playing, so there is nothing to ") + what);
    return *current_;
}

// Expects nothing loaded: a track still in current_ would be replaced without a stop event or a
// journal entry.
void player::start(track& next, std::uint32_t command, double from) {
    current_ = &next;
    position_ = from;
    played_ = 0;
    paused_ = false;
    counted_as_played_ = false;
    passed_over_ = 0;
    start_command_ = command;
    if (journal_) journal_->play_started(next);
    events_.playback_starting(command);
    events_.playback_new_track(next);
}

// Needs a loaded track, since the journal entry dereferences it. current_ is cleared first, so the
// player already counts as stopped while callbacks run; the play's counters stay for the journal.
track* player::stop_loaded(std::uint32_t reason) {
    track* stopped = std::exchange(current_, nullptr);
    paused_ = false;
    events_.playback_stop(reason);
    if (journal_)
        journal_->play_finished(
            {*stopped, start_command_, reason, played_, counted_as_played_, passed_over_});
    return stopped;
}

void player::stop_current(std::uint32_t reason) { history_.push_back(stop_loaded(reason)); }

void player::play(track& next, std::uint32_t command, double from) {
    if (current_) stop_current(play_callback::stop_reason_starting_another);
    start(next, command, from);
}

void player::enqueue(track& later) { queue_.push_back(&later); }

void player::next() {
    if (queue_.empty()) throw command_failed("the queue is empty");
    track& next = *queue_.front();
    queue_.pop_front();
    play(next, play_callback::track_command_next);
}

void player::previous() {
    if (history_.empty()) throw command_failed("no track has played before");
    track& earlier = *history_.back();
    history_.pop_back();
    // The interrupted track heads the queue instead of joining the history, so next() returns to
    // it. With history A, B and C loaded, B starts, C waits first and A stays in the history.
    if (current_) queue_.push_front(stop_loaded(play_callback::stop_reason_starting_another));
    start(earlier, play_callback::track_command_prev);
}

void player::stop(std::uint32_t reason) {
    require_current("stop");
    stop_current(reason);
}

void player::pause() {
    require_current("pause");
    if (paused_) throw command_failed("playback is paused already");
    paused_ = true;
    events_.playback_pause(true);
}

void player::resume() {
    require_current("resume");
    if (!paused_) throw command_failed("playback is not paused");
    paused_ = false;
    events_.playback_pause(false);
}

void player::seek(double position) {
    track& loaded = require_current("seek in");
    const double length = loaded.length_seconds();
    // In a 200 second track, 250 becomes 200, is reported as 200 and ends the track. Without a
    // known length nothing is clamped or ended.
    if (length > 0) position = std::min(position, length);
    position_ = position;
    events_.playback_seek(position);
    if (length > 0 && position >= length) end_of_track();
}

void player::end_of_track() {
    stop_current(play_callback::stop_reason_eof);
    if (stop_after_current_ || queue_.empty()) return;
    track& next = *queue_.front();
    queue_.pop_front();
    start(next, play_callback::track_command_default);
}

bool player::second_passed() {
    if (!current_ || paused_) return false;
    track& loaded = *current_;
    position_ += 1;
    played_ += 1;
    events_.playback_time(position_);
    const double length = loaded.length_seconds();
    // Comes before the end test, so a track that qualifies in its last second is journalled as
    // counted.
    if (!counted_as_played_ && counts_as_played(played_, length)) {
        counted_as_played_ = true;
        events_.item_played(loaded);
    }
    if (reaches_end(position_, length)) end_of_track();
    return is_advancing();
}

std::uint64_t player::begin_plain_seconds(std::uint64_t at_most) noexcept {
    if (!is_advancing()) return 0;
    const double length = current_->length_seconds();
    // NaN compares false with every number, so an unknown length never tests as reached.
    plain_end_ = length > 0 ? length : std::numeric_limits<double>::quiet_NaN();
    if (counted_as_played_) return at_most;
    // The played time is a whole number of seconds short of the threshold, so the second in which
    // the track counts is at most that many seconds away.
    std::uint64_t seconds = 0;
    // Stops just short of the counting second: if the third second ahead would count the track,
    // the result is 2.
    while (seconds < at_most &&
           !counts_as_played(played_ + static_cast<double>(seconds + 1), length))
        ++seconds;
    return seconds;
}

// Erases every occurrence, since a track may be queued or played more than once.
void player::forget(const track& gone) {
    std::erase(queue_, &gone);
    std::erase(history_, &gone);
}

void player::shut_down() {
    // Stopping adds the track to history_, so it must come before the clearing.
    if (current_) stop_current(play_callback::stop_reason_shutting_down);
    queue_.clear();
    history_.clear();
}

}  // namespace tallyscope::standin
