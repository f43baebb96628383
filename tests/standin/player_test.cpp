/*
 * Drives a player one call at a time and compares the notifications it sends, in their order, as
 * one text. Tests let time pass by calling `second_passed` or by passing plain seconds, so the
 * expected positions are exact. `recorded_events` gathers the words, and `take` empties it, so
 * each check sees what came since the one before. The parameterized tests play the same tracks
 * twice, second by second and in runs, and want the same notifications and the same journal of
 * plays from both.
 */
#include "player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "case_name.h"
#include "command_failed.h"

namespace tallyscope::standin {
namespace {

// Writes each notification as a short word, so that a sequence reads as one text.
class recorded_events final : public playback_events {
  public:
    // The number is the one given to `play`. The tests also see 0 when a queued track follows by
    // itself, 2 from `next` and 3 from `previous`.
    void playback_starting(std::uint32_t command) override {
        add("starting " + std::to_string(command));
    }
    void playback_new_track(track& started) override { add("new " + started.name()); }
    // The tests see 1 when a track reaches its end, 2 when another takes its place and 3 at
    // shutdown; `stop` passes its own number.
    void playback_stop(std::uint32_t reason) override { add("stop " + std::to_string(reason)); }
    void playback_seek(double position) override { add("seek " + number(position)); }
    void playback_pause(bool paused) override { add(paused ? "pause" : "unpause"); }
    void playback_time(double position) override { add("time " + number(position)); }
    void item_played(track& played) override { add("played " + played.name()); }

    // Also called without a look at the result, to drop the notifications of a test's preparation.
    std::string take() { return std::exchange(text_, ""); }

  private:
    static std::string number(double value) {
        std::string text = std::to_string(value);
        // `to_string` writes six decimals: 2.5 comes as 2.500000 and is cut to 2.5. For 10 the
        // point stops the cutting, so 10.000000 becomes "10." and then 10, with its own zero kept.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    }
    void add(const std::string& event) { text_ += (text_.empty() ? "" : ", ") + event; }

    std::string text_;
};

class player_test : public ::testing::Test {
  protected:
    track& song(const char* name, const char* length) {
        // Each track has its own allocation, so the references handed out stay valid while the
        // vector grows.
        auto& made = songs_.emplace_back(std::make_unique<track>(name));
        made->set_fields({{"length_seconds", length}});
        return *made;
    }
    void pass(int seconds) {
        for (int i = 0; i < seconds; ++i) player_.second_passed();
    }

    recorded_events events_;
    // The player follows this variable itself and not a copy of its first value: a test sets it in
    // the middle of a track and the player obeys. It is declared before `player_`, whose
    // initializer uses it.
    bool stop_after_current_ = false;
    player player_{events_, stop_after_current_};
    std::vector<std::unique_ptr<track>> songs_;
};

TEST_F(player_test, a_track_plays_to_its_end_and_the_next_queued_one_follows) {
    track& a = song("a", "3");
    track& b = song("b", "2");
    player_.enqueue(b);
    player_.play(a, 1);
    EXPECT_EQ(events_.take(), "starting 1, new a");
    EXPECT_TRUE(player_.is_playing());
    pass(3);
    // Half of 3 s is 1.5, so "a" counts as played in second 2, after that second's time is told.
    // Second 3 ends it, and "b" starts within the same second.
    EXPECT_EQ(events_.take(), "time 1, time 2, played a, time 3, stop 1, starting 0, new b");
    // "b" lasts 2 s, so the third second finds no track and tells nothing.
    pass(3);
    EXPECT_EQ(events_.take(), "time 1, played b, time 2, stop 1");
    EXPECT_FALSE(player_.is_playing());
}

TEST_F(player_test, counts_a_long_track_as_played_after_four_minutes) {
    track& long_one = song("long", "3600");
    player_.play(long_one, 0);
    events_.take();
    // Half of 3600 s would be 1800, so the limit of 240 s comes first. One second short of it
    // nothing counts, and the later 1000 seconds show that the track counts once.
    pass(239);
    EXPECT_EQ(events_.take().find("played"), std::string::npos);
    pass(1);
    EXPECT_EQ(events_.take(), "time 240, played long");
    pass(1000);
    EXPECT_EQ(events_.take().find("played"), std::string::npos);
}

TEST_F(player_test, counts_played_time_not_position) {
    track& a = song("a", "100");
    player_.play(a, 1);
    player_.seek(80);
    events_.take();
    pass(20);
    // At 100 the track ends after 20 s of play, short of the 50 that half its length needs.
    EXPECT_EQ(events_.take().find("played"), std::string::npos);
}

TEST_F(player_test, a_track_without_a_length_plays_on) {
    track& stream = song("stream", "");
    player_.play(stream, 1);
    events_.take();
    pass(300);
    const std::string text = events_.take();
    EXPECT_NE(text.find("time 240, played stream, time 241"), std::string::npos);
    EXPECT_EQ(text.find("stop"), std::string::npos);
}

TEST_F(player_test, pausing_holds_the_position) {
    track& a = song("a", "10");
    player_.play(a, 1);
    player_.pause();
    pass(3);
    player_.resume();
    pass(1);
    // The three seconds passed during the pause leave no trace, and the first one after it is told
    // as 1, not 4.
    EXPECT_EQ(events_.take(), "starting 1, new a, pause, unpause, time 1");
    EXPECT_THROW(player_.resume(), command_failed);
    player_.pause();
    EXPECT_THROW(player_.pause(), command_failed);
    EXPECT_TRUE(player_.is_paused());
    // Stopping clears the pause as well, so a stopped player does not report itself as paused.
    player_.stop(0);
    EXPECT_FALSE(player_.is_paused());
}

TEST_F(player_test, playing_another_track_stops_the_current_one_first) {
    track& a = song("a", "10");
    track& b = song("b", "10");
    player_.play(a, 1);
    player_.play(b, 4);
    EXPECT_EQ(events_.take(), "starting 1, new a, stop 2, starting 4, new b");
}

TEST_F(player_test, next_and_previous_walk_the_queue_and_the_history) {
    track& a = song("a", "10");
    track& b = song("b", "10");
    EXPECT_THROW(player_.next(), command_failed);
    EXPECT_THROW(player_.previous(), command_failed);
    player_.enqueue(b);
    player_.play(a, 1);
    player_.next();
    EXPECT_EQ(events_.take(), "starting 1, new a, stop 2, starting 2, new b");
    player_.previous();
    EXPECT_EQ(events_.take(), "stop 2, starting 3, new a");
    // The first `next` emptied the queue, so finding "b" again shows that `previous` put the track
    // it interrupted back there.
    player_.next();
    EXPECT_EQ(events_.take(), "stop 2, starting 2, new b");
}

TEST_F(player_test, a_forgotten_track_leaves_the_history_and_the_queue) {
    track& a = song("a", "1");
    track& b = song("b", "1");
    track& c = song("c", "5");
    player_.play(a, 1);
    pass(1);
    player_.play(b, 1);
    pass(1);
    // "a" is now both in the history and in the queue. If forgetting it missed either place, one
    // of the later calls that must throw would start it instead: `previous` after "b", or `next`
    // after "c".
    player_.enqueue(a);
    player_.play(c, 1);
    player_.forget(a);
    events_.take();
    player_.previous();
    EXPECT_EQ(events_.take(), "stop 2, starting 3, new b");
    EXPECT_THROW(player_.previous(), command_failed);
    // c went back to the queue, and is all it holds.
    pass(1);
    EXPECT_EQ(events_.take(), "time 1, played b, stop 1, starting 0, new c");
    EXPECT_THROW(player_.next(), command_failed);
}

TEST_F(player_test, seeking_to_the_length_ends_the_track) {
    track& a = song("a", "10");
    track& b = song("b", "10");
    player_.enqueue(b);
    player_.play(a, 1);
    events_.take();
    player_.seek(2.5);
    pass(1);
    EXPECT_EQ(events_.take(), "seek 2.5, time 3.5");
    // The target is cut to the length, 10, and the track ends within the call, without waiting for
    // a second to pass. It has played for 1 s, short of the 5 that count, so no "played" appears.
    player_.seek(99);
    EXPECT_EQ(events_.take(), "seek 10, stop 1, starting 0, new b");
}

TEST_F(player_test, stop_after_current_keeps_the_queue_waiting) {
    track& a = song("a", "1");
    track& b = song("b", "1");
    player_.enqueue(b);
    player_.play(a, 1);
    stop_after_current_ = true;
    events_.take();
    // The first second ends "a" and the second finds no track, so "b" has not started by itself.
    // Clearing the flag starts nothing either; it takes `next`, which works here without a current
    // track.
    pass(2);
    EXPECT_EQ(events_.take(), "time 1, played a, stop 1");
    stop_after_current_ = false;
    player_.next();
    EXPECT_EQ(events_.take(), "starting 2, new b");
}

TEST_F(player_test, commands_that_need_a_track_fail_without_one) {
    EXPECT_THROW(player_.stop(0), command_failed);
    EXPECT_THROW(player_.pause(), command_failed);
    EXPECT_THROW(player_.seek(1), command_failed);
    EXPECT_EQ(events_.take(), "");
}

TEST_F(player_test, shutting_down_stops_the_track_and_forgets_the_queue) {
    track& a = song("a", "10");
    track& b = song("b", "10");
    player_.enqueue(b);
    player_.play(a, 1);
    events_.take();
    player_.shut_down();
    EXPECT_EQ(events_.take(), "stop 3");
    EXPECT_THROW(player_.next(), command_failed);
    EXPECT_THROW(player_.previous(), command_failed);
    // A second shutdown finds nothing to stop and must tell nothing.
    player_.shut_down();
    EXPECT_EQ(events_.take(), "");
}

// A run of plain seconds against the same seconds passing one at a time: the same notifications,
// the same plays recorded. Each case also says how many seconds from the start a run may take, so
// that a run that would go past the second in which the track counts shows.
struct plain_case {
    const char* name;
    const char* length;
    // Where the track is moved to after it starts; negative for nowhere.
    double seek_to;
    // The length of a track queued after it; none when null.
    const char* queued;
    bool stop_after_current;
    int seconds;
    // The seconds before the one in which the track counts: 239 for the limit of 240, and 4 for
    // lengths 9 and 10, which both count in second 5. The end of the track does not shorten it:
    // from 7.5 of 10 the track ends in its third second, yet the value is 4.
    std::uint64_t plain_at_start;
};

// Without this, GoogleTest would print a failing case as the raw bytes of the struct.
void PrintTo(const plain_case& row, std::ostream* os) { *os << row.name; }

const plain_case plain_cases[] = {
    {"a_long_track_counts_after_four_minutes", "3600", -1, nullptr, false, 300, 239},
    {"a_track_of_eight_minutes_counts_at_both", "480", -1, nullptr, false, 482, 239},
    {"a_short_track_counts_at_half_its_length", "10", -1, nullptr, false, 12, 4},
    {"an_odd_length_counts_past_its_half", "9", -1, nullptr, false, 11, 4},
    {"a_fractional_length", "2.5", -1, nullptr, false, 4, 1},
    {"half_a_second_counts_and_ends_in_the_first", "0.5", -1, nullptr, false, 2, 0},
    {"a_track_without_a_length_plays_on", "", -1, nullptr, false, 300, 239},
    {"a_fractional_position_ends_past_the_length", "10", 7.5, nullptr, false, 5, 4},
    {"the_queued_track_follows", "3", -1, "4", false, 9, 1},
    {"stop_after_current_keeps_it_waiting", "3", -1, "4", true, 6, 1},
};

class plain_seconds : public ::testing::TestWithParam<plain_case> {};

// Writes what the player tells its record of plays.
class recorded_plays final : public play_journal {
  public:
    void play_started(const track& started) override { text += "started " + started.name() + "; "; }
    void play_finished(const finished_play& play) override {
        text += "finished " + play.played.name() + " after " + std::to_string(play.played_seconds) +
                (play.counted ? " counted" : "") + "; ";
    }
    std::string text;
};

// A player of the case's tracks; `pass` lets its seconds pass. What it told, and recorded.
template <class Pass>
std::string played(const plain_case& c, Pass&& pass) {
    // Each call builds its own player, tracks and records, so the two runs that are compared share
    // no state.
    recorded_events events;
    recorded_plays plays;
    bool stop_after_current = c.stop_after_current;
    player playback(events, stop_after_current);
    // Set before `play`, so that the start of the first track is recorded too.
    playback.keep_journal(&plays);
    track first("first");
    first.set_fields({{"length_seconds", c.length}});
    track second("second");
    if (c.queued) {
        second.set_fields({{"length_seconds", c.queued}});
        playback.enqueue(second);
    }
    playback.play(first, 1);
    if (c.seek_to >= 0) playback.seek(c.seek_to);
    pass(playback, events);
    // Both texts go into one result, so a difference in either the notifications or the journal
    // fails the comparison.
    return events.take() + " | " + plays.text;
}

TEST_P(plain_seconds, pass_as_single_seconds_do) {
    const plain_case& c = GetParam();
    const std::string single = played(c, [&](player& playback, playback_events&) {
        for (int i = 0; i < c.seconds; ++i) playback.second_passed();
    });
    std::uint64_t at_start = 0;
    const std::string in_runs = played(c, [&](player& playback, playback_events& events) {
        // Asks for more than a case can get and passes none of these seconds. The loop below asks
        // again, so a run that was begun and not used must change nothing.
        at_start = playback.begin_plain_seconds(1000);
        // In a run the player hands each position to this function, which passes it on to the same
        // record that `second_passed` writes to.
        const auto tell = [&events](double position) { events.playback_time(position); };
        std::uint64_t left = static_cast<std::uint64_t>(c.seconds);
        while (left > 0) {
            const std::uint64_t plain = playback.begin_plain_seconds(left);
            // 0 means that the next second is not plain, as when the track counts in it or no
            // track is playing. `second_passed` then takes that one second, and the loop asks
            // again.
            if (plain == 0) {
                playback.second_passed();
                --left;
                continue;
            }
            for (std::uint64_t i = 0; i < plain; ++i) {
                // Counted before the call, because a second that ends the run early has still
                // passed. Counted after the break it would pass twice, and the two texts would
                // differ.
                --left;
                if (!playback.plain_second_passed(tell)) break;
            }
        }
    });
    EXPECT_EQ(in_runs, single);
    EXPECT_EQ(at_start, c.plain_at_start);
}

INSTANTIATE_TEST_SUITE_P(cases, plain_seconds, ::testing::ValuesIn(plain_cases),
                         testing::case_name{});

TEST_F(player_test, no_second_is_plain_without_a_track_or_while_paused) {
    EXPECT_EQ(player_.begin_plain_seconds(10), 0u);
    track& a = song("a", "1000");
    player_.play(a, 1);
    player_.pause();
    EXPECT_EQ(player_.begin_plain_seconds(10), 0u);
    player_.resume();
    // The track allows 239 plain seconds from its start, so a smaller request is granted whole.
    EXPECT_EQ(player_.begin_plain_seconds(10), 10u);
}

}  // namespace
}  // namespace tallyscope::standin
