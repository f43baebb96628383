#include "mpris_source.h"

#include <chrono>
#include <cmath>
#include <iterator>

#include "play_callback.h"
#include "published_fields.h"
#include "text_conversions.h"
#include "track_name.h"

namespace tallyscope::standin {

namespace {

// A track within this of its end when it changes or stops has reached its end.
constexpr double end_margin_seconds = 2;
// A Seeked signal this close to the start of the track is a return to its start.
constexpr double start_margin_seconds = 1;
// A Seeked signal within this of where playback is moved nothing: players (VLC) send one when
// playback resumes, and again shortly after a seek, at the position playback reached.
constexpr double same_position_seconds = 1;
// A player that stops at a track's end and plays another within this goes on through its
// playlist (VLC stops between tracks): the next one starts as after an end, by the command default.
constexpr std::chrono::milliseconds playlist_gap{3000};
// A track shown for less than this is no play: a player that changes tracks faster (a flood of
// thousands a second) has its changes merged, the host's track staying until it has played this
// long, and the tracks in between are passed over.
constexpr std::chrono::milliseconds shortest_play{1000};
// What a volume of 0 comes to, as the host has no minus infinity.
constexpr float silent_decibels = -100;

struct order_row {
    loop_status loop;
    std::size_t order;
};
// The host's playback orders for the player's loop setting; shuffle on is order 4 whatever the
// loop.
constexpr order_row order_rows[] = {
    {loop_status::none, 0},
    {loop_status::playlist, 1},
    {loop_status::track, 2},
};
constexpr std::size_t shuffle_order = 4;

std::size_t playback_order(loop_status loop, bool shuffle) {
    if (shuffle) return shuffle_order;
    for (const auto& row : order_rows)
        if (row.loop == loop) return row.order;
    return 0;
}

float decibels(double volume) {
    return volume <= 0 ? silent_decibels : static_cast<float>(20 * std::log10(volume));
}

}  // namespace

track& followed_tracks::next(const std::string& name, const field_map& fields) {
    track& chosen = tracks_[next_];
    next_ = (next_ + 1) % std::size(tracks_);
    chosen.rename(name);
    chosen.set_fields(fields);
    return chosen;
}

void mpris_source::take_own_end() {
    if (loaded_ && host_.playback.current() != loaded_) {
        loaded_ = nullptr;
        ended_own_ = true;
    }
}

bool mpris_source::near_end() const {
    if (!loaded_) return false;
    const double length = loaded_->length_seconds();
    return length > 0 && host_.playback.position() >= length - end_margin_seconds;
}

void mpris_source::report(const std::vector<std::string>& problems) {
    for (const auto& problem : problems) message(problem);
}

void mpris_source::start(std::uint32_t command, double from) {
    const published_track shown = published_.value_or(published_track{});
    auto fields = fields_of(shown);
    const std::string shown_name = track_name(shown);
    message("playing " + shown_name);
    if (!fields.file_problem.empty())
        message(shown_name + ": " + fields.file_problem +
                "; the track's fields come from the player's metadata");
    const auto file = local_file_of(shown.url);
    const std::string name = file                 ? path_to_utf8(*file)
                             : !shown.url.empty() ? shown.url
                                                  : shown.title.value_or(shown.id);
    track& started = host_.tracks.next(name, fields.fields);
    const double length = started.length_seconds();
    if (length > 0 && from >= length) from = 0;
    host_.playback.play(started, command, from);
    anchor(from, true);
    started_at_ = std::chrono::steady_clock::now();
    loaded_id_ = shown.id;
    loaded_ = &started;
    ended_own_ = false;
    ended_at_.reset();
}

void mpris_source::anchor(double position, bool moving) {
    anchor_position_ = position;
    anchor_time_ = std::chrono::steady_clock::now();
    anchor_moving_ = moving;
}

double mpris_source::playback_estimate() const {
    if (!anchor_moving_) return anchor_position_;
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - anchor_time_;
    return anchor_position_ + since.count();
}

void mpris_source::pause() {
    host_.playback.pause();
    anchor(playback_estimate(), false);
}

void mpris_source::follow_end(double from) {
    if (loaded_) {
        host_.playback.stop(play_callback::stop_reason_eof);
        loaded_ = nullptr;
    }
    start(play_callback::track_command_default, from);
    if (status_ == playback_status::paused) pause();
}

void mpris_source::stop_loaded() {
    if (!loaded_) return;
    const bool at_end = near_end();
    host_.playback.stop(at_end ? play_callback::stop_reason_eof : play_callback::stop_reason_user);
    if (at_end) ended_at_ = std::chrono::steady_clock::now();
    loaded_ = nullptr;
}

bool mpris_source::just_ended() const {
    return ended_at_ && std::chrono::steady_clock::now() - *ended_at_ < playlist_gap;
}

playback_status mpris_source::playing_status() const {
    // A player that plays but names no track (mpv between starting and loading its file) plays
    // nothing a host could count yet.
    const bool names_a_track = published_ && (!published_->url.empty() || published_->title);
    return names_a_track ? status_ : playback_status::stopped;
}

bool mpris_source::too_soon() const {
    return loaded_ && std::chrono::steady_clock::now() - started_at_ < shortest_play;
}

void mpris_source::merge_passed_over(std::size_t loaded_of_them) {
    host_.playback.pass_over(passed_over_ - loaded_of_them);
}

void mpris_source::tell_passed_over(std::size_t loaded_of_them) {
    const std::size_t dropped = std::exchange(passed_over_, 0) - loaded_of_them;
    if (dropped == 0) return;
    message("the player changed its track faster than a track can play (under a second): " +
            std::to_string(dropped) + (dropped == 1 ? " track" : " tracks") +
            " in between passed over");
}

void mpris_source::catch_up() {
    if (passed_over_ == 0 || too_soon() || !loaded_ || !published_ ||
        published_->id == loaded_id_ || playing_status() == playback_status::stopped)
        return;
    take_own_end();
    merge_passed_over(1);
    if (!loaded_ || near_end()) {
        follow_end(0);
    } else {
        start(play_callback::track_command_next);
        if (status_ == playback_status::paused) pause();
    }
    tell_passed_over(1);
}

void mpris_source::apply_playback(playback_status was, const std::string& was_id) {
    const playback_status now = playing_status();
    if (now == playback_status::stopped) {
        if (ended_own_) ended_at_ = std::chrono::steady_clock::now();
        merge_passed_over(0);
        stop_loaded();
        ended_own_ = false;
        tell_passed_over(0);
        return;
    }
    const std::string id = published_ ? published_->id : std::string();
    const bool new_track = id != was_id;
    const double from = std::exchange(pickup_position_, 0);
    if (new_track && too_soon()) {
        // Merged: the host's track plays on, and catch_up starts the one published by then.
        ++passed_over_;
    } else if (new_track || was == playback_status::stopped || (!loaded_ && !ended_own_)) {
        merge_passed_over(0);
        tell_passed_over(0);
        if (loaded_ ? near_end() : ended_own_ && was != playback_status::stopped) {
            follow_end(0);
        } else if (loaded_) {
            start(play_callback::track_command_next);
        } else if (was == playback_status::stopped && id != loaded_id_ && just_ended()) {
            // Another track than the one that ended, whether its metadata came with the status or
            // before it, while the player was stopped (VLC sends them apart on a busy machine).
            start(play_callback::track_command_default, from);
        } else {
            start(play_callback::track_command_play, from);
        }
    }
    if (!loaded_) return;
    player& playback = host_.playback;
    if (now == playback_status::paused && !playback.is_paused()) pause();
    if (now == playback_status::playing && playback.is_paused()) {
        playback.resume();
        anchor(playback_estimate(), true);
    }
}

void mpris_source::apply_volume(const player_update& update, bool notify) {
    if (!update.volume || volume_ == update.volume) return;
    volume_ = update.volume;
    if (notify) host_.notifications.volume_change(decibels(*update.volume));
}

void mpris_source::apply_order(const player_update& update) {
    if (update.loop) loop_ = *update.loop;
    if (update.shuffle) shuffle_ = *update.shuffle;
    const std::size_t order = playback_order(loop_, shuffle_);
    if (host_.settings.playback_order == order) return;
    host_.settings.playback_order = order;
    host_.notifications.playback_order_changed(order);
}

void mpris_source::picked_up(const player_update& all) {
    status_ = playback_status::stopped;
    published_.reset();
    loaded_ = nullptr;
    ended_own_ = false;
    ended_at_.reset();
    passed_over_ = 0;
    volume_.reset();
    apply_volume(all, false);
    pickup_position_ = all.position.value_or(0);
    // A player that gives no loop or shuffle setting has neither on.
    loop_ = loop_status::none;
    shuffle_ = false;
    changed(all);
    apply_order(all);
}

void mpris_source::changed(const player_update& update) {
    report(update.problems);
    take_own_end();
    const playback_status was = playing_status();
    const std::string was_id = published_ ? published_->id : std::string();
    const std::optional<published_track> was_track = published_;
    if (update.status) status_ = *update.status;
    if (update.track) published_ = *update.track;
    if (update.status || update.track) apply_playback(was, was_id);
    if (loaded_ && update.track && was_track && published_->id == was_id &&
        published_->id == loaded_id_ && *was_track != *published_) {
        // New metadata of the same track, as a stream's title changes: new fields, if they are.
        auto fields = fields_of(*published_).fields;
        if (fields != loaded_->fields()) {
            loaded_->set_fields(fields);
            host_.notifications.playback_dynamic_info_track(*loaded_);
        }
    }
    apply_volume(update, true);
    if (update.loop || update.shuffle) apply_order(update);
}

void mpris_source::seeked(double position) {
    take_own_end();
    if (playing_status() == playback_status::stopped) {
        message("the player sent Seeked while it plays nothing; passed over");
        return;
    }
    if (!loaded_) {
        // The host's player ended the track at its length, and the player plays on in it: it
        // played the track again from its start, or was sent back into it.
        follow_end(position);
        return;
    }
    if (loop_ == loop_status::track && position < start_margin_seconds && near_end()) {
        follow_end(position);
        return;
    }
    if (std::abs(position - playback_estimate()) < same_position_seconds) return;
    host_.playback.seek(position);
    anchor(position, !host_.playback.is_paused());
    take_own_end();
}

void mpris_source::left() {
    take_own_end();
    merge_passed_over(0);
    stop_loaded();
    tell_passed_over(0);
    status_ = playback_status::stopped;
    published_.reset();
    ended_own_ = false;
    volume_.reset();
}

}  // namespace tallyscope::standin
