#include "player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_failed.h"

namespace tallyscope::standin {
namespace {

// Writes each notification as a short word, so that a sequence reads as one text.
class recorded_events final : public playback_events {
  public:
    void playback_starting(std::uint32_t command) override {
        add("starting " + std::to_string(command));
    }
    void playback_new_track(track& started) override { add("new " + started.name()); }
    void playback_stop(std::uint32_t reason) override { add("stop " + std::to_string(reason)); }
    void playback_seek(double position) override { add("seek " + number(position)); }
    void playback_pause(bool paused) override { add(paused ? "pause" : "unpause"); }
    void playback_time(double position) override { add("time " + number(position)); }
    void item_played(track& played) override { add("played " + played.name()); }

    std::string take() { return std::exchange(text_, ""); }

  private:
    static std::string number(double value) {
        std::string text = std::to_string(value);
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
        auto& made = songs_.emplace_back(std::make_unique<track>(name));
        made->set_fields({{"length_seconds", length}});
        return *made;
    }
    void pass(int seconds) {
        for (int i = 0; i < seconds; ++i) player_.second_passed();
    }

    recorded_events events_;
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
    EXPECT_EQ(events_.take(), "time 1, time 2, played a, time 3, stop 1, starting 0, new b");
    pass(3);
    EXPECT_EQ(events_.take(), "time 1, played b, time 2, stop 1");
    EXPECT_FALSE(player_.is_playing());
}

TEST_F(player_test, counts_a_long_track_as_played_after_four_minutes) {
    track& long_one = song("long", "3600");
    player_.play(long_one, 0);
    events_.take();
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
    EXPECT_EQ(events_.take(), "starting 1, new a, pause, unpause, time 1");
    EXPECT_THROW(player_.resume(), command_failed);
    player_.pause();
    EXPECT_THROW(player_.pause(), command_failed);
    EXPECT_TRUE(player_.is_paused());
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
    player_.shut_down();
    EXPECT_EQ(events_.take(), "");
}

}  // namespace
}  // namespace tallyscope::standin
