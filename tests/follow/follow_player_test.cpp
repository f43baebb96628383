// standin follow against the tests' own MPRIS player, which sends exactly what a test asks: the
// players' faults (values of the wrong type, absurd lengths and volumes, missing files, signals
// in an odd order, players that vanish or come two at a time) must each be counted sensibly,
// named on standard error where it matters, and never stop the follower.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "follower.h"

namespace tallyscope::testing {
namespace {

using namespace monitor_line;

class follow_player_test : public follow_test {};

struct metadata_case {
    std::string name;
    std::vector<std::string> metadata;  // beside a track id and a title
    std::string length_microseconds;
    std::string message;                // on standard error; empty for none
    std::vector<std::string> averages;  // lines of the session averages
};
void PrintTo(const metadata_case& row, std::ostream* os) { *os << row.name; }

const metadata_case metadata_cases[] = {
    {"fields_from_the_metadata",
     {"meta xesam:artist as One,Two", "meta xesam:userRating d 0.8", "meta xesam:useCount i 7",
      "meta xesam:contentCreated s 2011-03-07T10:00:00Z"},
     "185000000",
     "standin: follow: playing One, Two - One\n",
     {"tracklength: 3m 5s", "rating: 4.0000000", "playcount: 7.0000000", "date: 2011"}},
    {"the_users_rating_wins_over_the_players",
     {"meta xesam:userRating d 0.4", "meta xesam:autoRating d 1.0"},
     "60000000",
     "",
     {"rating: 2.0000000"}},
    {"a_title_of_the_wrong_type",
     {"meta xesam:album x 5"},
     "60000000",
     "the metadata's xesam:album of type 'x' is not a text; left out",
     {"tracklength: 1m 0s"}},
    {"a_length_of_the_wrong_type",
     {},
     "",
     "the metadata's mpris:length of type 's' is not a length; left out",
     {"tracklength: 0m 0s"}},
    {"a_negative_length",
     {},
     "-5",
     "is no track's length; the track has none",
     {"tracklength: 0m 0s"}},
    {"an_absurd_length",
     {},
     "9000000000000000000",
     "is no track's length; the track has none",
     {"tracklength: 0m 0s"}},
    {"a_rating_beyond_one",
     {"meta xesam:userRating d 7"},
     "60000000",
     "the metadata's xesam:userRating is not a rating from 0 to 1; left out",
     {"rating: 0.0000000"}},
    {"a_url_to_a_missing_file",
     {"meta xesam:url s file:///nowhere/gone.flac", "meta xesam:useCount i 3"},
     "60000000",
     "One: cannot read /nowhere/gone.flac: cannot open: No such file or directory; the track's "
     "fields "
     "come from "
     "the player's metadata",
     {"playcount: 3.0000000"}},
};

class follow_metadata_test : public follow_player_test,
                             public ::testing::WithParamInterface<metadata_case> {};

TEST_P(follow_metadata_test, the_track_starts_with_what_can_be_taken) {
    const metadata_case& row = GetParam();
    start_follower();
    test_player& player = start_player("tests");
    const std::string length = row.length_microseconds.empty() ? "0" : row.length_microseconds;
    std::vector<std::string> lines = {"meta mpris:trackid o /t/1", "meta xesam:title s One"};
    lines.push_back(row.length_microseconds.empty() ? "meta mpris:length s long"
                                                    : "meta mpris:length x " + length);
    lines.insert(lines.end(), row.metadata.begin(), row.metadata.end());
    lines.insert(lines.end(), {"set PlaybackStatus s Playing", "emit"});
    player.say(lines);
    ASSERT_TRUE(wait_for_monitor(2)) << messages();
    EXPECT_EQ(monitor(), (std::vector<std::string>{starting_play, new_track}));
    if (!row.message.empty()) {
        EXPECT_NE(messages().find(row.message), std::string::npos) << messages();
    }
    const std::string averages = send({"Tallyscope to console/Session averages"}).output;
    for (const auto& line : row.averages)
        EXPECT_NE(averages.find(line + "\n"), std::string::npos) << line << "\n" << averages;
}

INSTANTIATE_TEST_SUITE_P(cases, follow_metadata_test, ::testing::ValuesIn(metadata_cases),
                         case_name{});

struct volume_case {
    std::string name;
    std::string volume;    // as the player sends it: TYPE VALUE
    std::string reported;  // the last volume the module has, or empty when none arrives
    std::string message;
};
void PrintTo(const volume_case& row, std::ostream* os) { *os << row.name; }

const volume_case volume_cases[] = {
    {"a_quarter", "d 0.25", "-12.0411997", ""},
    {"full", "d 1", "", ""},  // what the player had: no change
    {"silence_is_minus_100_decibels", "d 0", "-100.0000000", ""},
    {"not_a_number", "d nan", "", "the property Volume of nan is no volume; left out"},
    {"below_zero", "d -0.5", "", "the property Volume of -0.500000 is no volume; left out"},
    {"of_the_wrong_type", "s loud", "",
     "the property Volume of type 's' is not a volume; left out"},
};

class follow_volume_test : public follow_player_test,
                           public ::testing::WithParamInterface<volume_case> {};

TEST_P(follow_volume_test, a_volume_is_a_change_in_decibels) {
    const volume_case& row = GetParam();
    start_follower();
    test_player& player = start_player("tests");
    player.say({"set Volume " + row.volume, "emit"});
    play_one_track(player);
    const auto events = send({"Tallyscope to console/Session events"}).output;
    if (row.reported.empty()) {
        EXPECT_NE(events.find("on_volume_change: 0\n"), std::string::npos) << events;
        if (!row.message.empty()) {
            EXPECT_NE(messages().find(row.message), std::string::npos) << messages();
        }
    } else {
        EXPECT_NE(events.find("on_volume_change: 1\n----- volume: " + row.reported + "\n"),
                  std::string::npos)
            << events;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, follow_volume_test, ::testing::ValuesIn(volume_cases), case_name{});

struct order_case {
    std::string name;
    std::vector<std::string> settings;
    std::string status;  // the status report's line
};
void PrintTo(const order_case& row, std::ostream* os) { *os << row.name; }

const order_case order_cases[] = {
    {"loop_playlist", {"set LoopStatus s Playlist"}, "playback order = 1 repeat (playlist)"},
    {"loop_track", {"set LoopStatus s Track"}, "playback order = 2 repeat (track)"},
    {"shuffle", {"set Shuffle b true"}, "playback order = 4 shuffle (tracks)"},
    {"shuffle_wins_over_the_loop",
     {"set LoopStatus s Track", "set Shuffle b true"},
     "playback order = 4 shuffle (tracks)"},
    {"back_to_none",
     {"set LoopStatus s Playlist", "emit", "set LoopStatus s None"},
     "playback order = 0 default"},
    {"an_unknown_loop_is_left_out", {"set LoopStatus s Sometimes"}, "playback order = 0 default"},
    {"a_shuffle_of_the_wrong_type", {"set Shuffle s yes"}, "playback order = 0 default"},
};

class follow_order_test : public follow_player_test,
                          public ::testing::WithParamInterface<order_case> {};

TEST_P(follow_order_test, the_playback_order_follows_loop_and_shuffle) {
    start_follower();
    test_player& player = start_player("tests");
    auto lines = GetParam().settings;
    lines.push_back("emit");
    player.say(lines);
    play_one_track(player);
    EXPECT_EQ(report_line("Status", "playback order = "), GetParam().status) << messages();
}

INSTANTIATE_TEST_SUITE_P(cases, follow_order_test, ::testing::ValuesIn(order_cases), case_name{});

TEST_F(follow_player_test, track_changes_stop_and_start_as_a_host_would) {
    start_follower();
    test_player& player = start_player("tests");
    play_one_track(player);
    player.say({"meta mpris:trackid o /t/2", "meta xesam:title s Two", "emit"});
    ASSERT_TRUE(wait_for_monitor(5));
    // The same track with new metadata, as a stream names its next title.
    player.say({"meta mpris:trackid o /t/2", "meta xesam:title s Two, live", "emit"});
    ASSERT_TRUE(wait_for_monitor(6));
    player.say({"set PlaybackStatus s Paused", "emit", "set PlaybackStatus s Playing", "emit",
                "set PlaybackStatus s Stopped", "emit"});
    ASSERT_TRUE(wait_for_monitor(9));
    EXPECT_EQ(monitor(),
              (std::vector<std::string>{starting_play, new_track, stop_another, starting_next,
                                        new_track, dynamic_track, pause, pause, stop_user}));
}

TEST_F(follow_player_test, a_track_the_host_ended_at_its_length_is_followed_by_default) {
    start_follower();
    test_player& player = start_player("tests");
    player.play("/t/1", {}, "2000000");
    ASSERT_TRUE(wait_for_monitor(4));  // played, and ended by the host at its length
    player.play("/t/2", {}, "60000000");
    ASSERT_TRUE(wait_for_monitor(6));
    EXPECT_EQ(monitor(), (std::vector<std::string>{starting_play, new_track, played, stop_eof,
                                                   starting_default, new_track}));
}

struct gap_case {
    std::string name;
    std::chrono::milliseconds gap;  // between the stop at the first track's end and the next
    std::string next_start;
    // Whether the player publishes the next track while stopped, and then that it plays.
    bool track_before_status = false;
};
void PrintTo(const gap_case& row, std::ostream* os) { *os << row.name; }

const gap_case gap_cases[] = {
    {"the_next_track_at_once_goes_on_through_the_playlist", 0ms, starting_default},
    {"the_next_track_later_is_played_by_the_user", 3500ms, starting_play},
    {"the_next_track_named_before_it_plays_goes_on_through_the_playlist", 0ms, starting_default,
     true},
    {"the_next_track_named_before_it_plays_later_is_played_by_the_user", 3500ms, starting_play,
     true},
};

class follow_gap_test : public follow_player_test,
                        public ::testing::WithParamInterface<gap_case> {};

TEST_P(follow_gap_test, a_player_that_stops_at_a_tracks_end) {
    start_follower();
    test_player& player = start_player("tests");
    player.play("/t/1", {}, "2500000");  // within two seconds of its end from the start
    ASSERT_TRUE(wait_for_monitor(2));
    player.say({"set PlaybackStatus s Stopped", "emit"});
    ASSERT_TRUE(wait_for_monitor(3));
    if (GetParam().track_before_status)
        player.say({"meta mpris:trackid o /t/2", "meta xesam:title s /t/2",
                    "meta mpris:length x 60000000", "emit"});
    std::this_thread::sleep_for(GetParam().gap);
    player.play("/t/2");
    ASSERT_TRUE(wait_for_monitor(5));
    EXPECT_EQ(monitor(), (std::vector<std::string>{starting_play, new_track, stop_eof,
                                                   GetParam().next_start, new_track}));
}

INSTANTIATE_TEST_SUITE_P(cases, follow_gap_test, ::testing::ValuesIn(gap_cases), case_name{});

TEST_F(follow_player_test, a_track_looped_by_the_player_plays_again) {
    start_follower();
    test_player& player = start_player("tests");
    player.say({"set LoopStatus s Track", "emit"});
    player.play("/t/1", {}, "2000000");
    ASSERT_TRUE(wait_for_monitor(4));
    player.say({"seeked 0"});
    ASSERT_TRUE(wait_for_monitor(6));
    EXPECT_EQ(monitor(), (std::vector<std::string>{starting_play, new_track, played, stop_eof,
                                                   starting_default, new_track}));
}

TEST_F(follow_player_test, a_loop_while_the_follower_could_not_run_plays_the_seconds_it_missed) {
    if (under_valgrind()) GTEST_SKIP() << "a follower under valgrind falls behind real time";
    start_follower();
    test_player& player = start_player("tests");
    player.say({"set LoopStatus s Track", "emit"});
    player.play("/t/1", {}, "3000000");
    ASSERT_TRUE(wait_for_monitor(2));
    // The follower gets no processor, as on an overloaded machine, from the track's start until
    // after the player has looped it. Once it runs again, the seconds that fell due meanwhile pass
    // before it reads what the player said: the track played them, and counts as played.
    follower_->send_signal(SIGSTOP);
    std::this_thread::sleep_for(2500ms);
    player.say({"seeked 0"});
    std::this_thread::sleep_for(300ms);
    follower_->send_signal(SIGCONT);
    ASSERT_TRUE(wait_for_monitor(6)) << console() << messages();
    EXPECT_EQ(monitor(), (std::vector<std::string>{starting_play, new_track, played, stop_eof,
                                                   starting_default, new_track}))
        << console() << messages();
}

TEST_F(follow_player_test, signals_in_an_odd_order_are_taken_as_they_come) {
    start_follower();
    test_player& player = start_player("tests");
    // Seeked and a pause before any track, then a track that arrives paused.
    player.say({"seeked 5000000", "set PlaybackStatus s Paused", "emit"});
    EXPECT_TRUE(wait_for_message("the player sent Seeked while it plays nothing; passed over"));
    player.say({"meta mpris:trackid o /t/1", "meta xesam:title s One", "emit"});
    ASSERT_TRUE(wait_for_monitor(3));
    player.say({"seeked 2500000", "set PlaybackStatus s Playing", "emit"});
    ASSERT_TRUE(wait_for_monitor(5));
    EXPECT_EQ(monitor(), (std::vector<std::string>{starting_play, new_track, pause, seek, pause}));
    EXPECT_EQ(report_line("Session events", "----- last seek time: "),
              "----- last seek time: 2.5000000");
}

TEST_F(follow_player_test, a_players_texts_reach_its_messages_capped_and_escaped) {
    start_follower();
    test_player& player = start_player("tests");
    // 20,000 bytes of a loop setting, which begins by turning the terminal red and ends by
    // turning what follows right to left.
    player.say({"set LoopStatus s \x1b[31m" + std::string(20'000, 'x') + "\u202e", "emit"});
    ASSERT_TRUE(wait_for_message("is none that MPRIS names; left out")) << messages();
    const std::string shown = messages();
    EXPECT_NE(shown.find("the property LoopStatus of \"\\x1b[31mxxx"), std::string::npos);
    EXPECT_NE(shown.find("... [19008 bytes cut]\" is none"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    std::istringstream lines(shown);
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 1200u);
}

TEST_F(follow_player_test, properties_changed_without_their_values_are_read) {
    start_follower();
    test_player& player = start_player("tests");
    player.say({"meta mpris:trackid o /t/1", "meta xesam:title s One", "set Volume d 0.5",
                "set PlaybackStatus s Playing", "invalidate"});
    ASSERT_TRUE(wait_for_monitor(3)) << messages();
    EXPECT_EQ(monitor(), (std::vector<std::string>{starting_play, new_track, volume}));
}

struct seeked_case {
    std::string name;
    std::vector<std::string> lines;     // once a track plays from 0
    std::vector<std::string> expected;  // the monitor after its first two lines
};
void PrintTo(const seeked_case& row, std::ostream* os) { *os << row.name; }

const seeked_case seeked_cases[] = {
    {"a_seek_away_from_the_hosts_position", {"seeked 30000000"}, {seek}},
    {"a_seeked_where_playback_already_is_is_no_seek", {"seeked 300000"}, {}},
    {"a_seeked_when_playback_resumes_is_no_seek",
     {"set PlaybackStatus s Paused", "emit", "set PlaybackStatus s Playing", "emit",
      "seeked 200000"},
     {pause, pause}},
    {"a_seek_then_a_seeked_where_it_came_is_one_seek",
     {"seeked 30000000", "seeked 30300000"},
     {seek}},
};

class follow_seeked_test : public follow_player_test,
                           public ::testing::WithParamInterface<seeked_case> {};

TEST_P(follow_seeked_test, one_seek_of_the_user_is_one_notification) {
    start_follower();
    test_player& player = start_player("tests");
    play_one_track(player);
    auto lines = GetParam().lines;
    // A volume change last: once it shows, the follower has taken everything before it.
    lines.insert(lines.end(), {"set Volume d 0.5", "emit"});
    player.say(lines);
    auto expected = std::vector<std::string>{starting_play, new_track};
    expected.insert(expected.end(), GetParam().expected.begin(), GetParam().expected.end());
    expected.push_back(volume);
    ASSERT_TRUE(wait_for_monitor(expected.size())) << messages();
    EXPECT_EQ(monitor(), expected);
}

INSTANTIATE_TEST_SUITE_P(cases, follow_seeked_test, ::testing::ValuesIn(seeked_cases), case_name{});

TEST_F(follow_player_test, a_flood_of_properties_changed_without_values_is_read_a_few_times) {
    start_follower();
    test_player& player = start_player("tests");
    play_one_track(player);
    const std::uint64_t before = player.volume_reads();
    const auto start = std::chrono::steady_clock::now();
    player.say({"set Volume d 0.5", "flood 20000 Volume"});
    ASSERT_TRUE(wait_for_monitor(3)) << messages();
    EXPECT_EQ(send({"Tallyscope to console/Status"}).status, 0);
    // However long the flood took to go through, reads start at most four times a second.
    const std::uint64_t reads = player.volume_reads() - before;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(reads, 1u);
    EXPECT_LE(static_cast<double>(reads), 4 * took.count() + 3) << took.count() << " s";
    EXPECT_EQ(monitor(), (std::vector<std::string>{starting_play, new_track, volume}));
}

TEST_F(follow_player_test, a_flood_of_track_changes_is_merged_into_plays_of_a_second) {
    start_follower();
    test_player& player = start_player("tests");
    play_one_track(player);
    const auto flood_start = std::chrono::steady_clock::now();
    player.say({"flood-tracks 5000"});
    // The last of them is started once the first has played a second.
    ASSERT_TRUE(wait_for_message("tracks in between passed over")) << messages();
    ASSERT_TRUE(wait_for_monitor(5));
    std::this_thread::sleep_for(1500ms);
    const auto lines = monitor();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              (std::vector<std::string>{starting_play, new_track, stop_another, starting_next,
                                        new_track}));
    const double started = report_number("Session averages", "tracks started: ");
    // The first and the last, or a few more where the flood took seconds to go through: each
    // track started plays a second before the next starts, so from the flood's start until now
    // at most one a second past the first.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - flood_start;
    const double most = std::max(4.0, 2 + std::floor(took.count()));
    EXPECT_LE(static_cast<double>(std::count(lines.begin(), lines.end(), new_track)), most)
        << messages() << took.count() << " s";
    EXPECT_LE(started, most) << took.count() << " s";

    // Each track passed over is in the listening history, in the play it was merged into: as
    // many in all as the follower said it passed over.
    ASSERT_EQ(end_follower(SIGTERM), 0) << messages();
    const auto plays = run_command({TALLYSCOPE_STANDIN, "--profile", profile_.string(), "history",
                                    "--plays", "--limit", "0", "--format", "csv"});
    ASSERT_EQ(plays.status, 0) << plays.errors;
    std::istringstream rows(plays.output);
    std::string row;
    std::getline(rows, row);
    ASSERT_TRUE(row.starts_with("started,seconds_played,time_played,counted,passed_over,")) << row;
    long merged = 0;
    while (std::getline(rows, row)) {
        // The fifth cell, before any text of the track's.
        std::size_t at = 0;
        for (int cell = 0; cell < 4; ++cell) at = row.find(',', at) + 1;
        merged += std::stol(row.substr(at, row.find(',', at) - at));
    }
    long told = 0;
    std::istringstream said(messages());
    for (std::string line; std::getline(said, line);) {
        const auto at = line.find("under a second): ");
        if (at != std::string::npos) told += std::stol(line.substr(at + 17));
    }
    EXPECT_GT(merged, 0) << plays.output;
    EXPECT_EQ(merged, told) << plays.output << messages();
}

TEST_F(follow_player_test, the_album_artist_of_the_metadata_ranks_the_albums) {
    start_follower();
    test_player& player = start_player("tests");
    // A compilation of two artists under one album artist, and a track whose album artists (a
    // list of two) are others than its artist.
    player.play("/t/1", {"meta xesam:artist as Ana", "meta xesam:album s Summer Hits",
                         "meta xesam:albumArtist as Various Artists"});
    ASSERT_TRUE(wait_for_monitor(2)) << messages();
    player.play("/t/2", {"meta xesam:artist as Bo", "meta xesam:album s Summer Hits",
                         "meta xesam:albumArtist as Various Artists"});
    ASSERT_TRUE(wait_for_monitor(5)) << messages();
    player.play("/t/3", {"meta xesam:artist as Cy feat. Bo", "meta xesam:album s Duets",
                         "meta xesam:albumArtist as Cy,Di"});
    ASSERT_TRUE(wait_for_monitor(8)) << messages();
    ASSERT_EQ(end_follower(SIGTERM), 0) << messages();

    const auto albums = run_command({TALLYSCOPE_STANDIN, "--profile", profile_.string(), "history",
                                     "--top", "albums", "5", "--format", "csv"});
    ASSERT_EQ(albums.status, 0) << albums.errors;
    // Each row up to its plays: what follows (counted, seconds and time played, share) depends
    // on how long each track played.
    std::string ranked;
    std::istringstream rows(albums.output);
    for (std::string row; std::getline(rows, row);) {
        std::size_t end = row.size();
        for (int cell = 0; cell < 4; ++cell) end = row.rfind(',', end - 1);
        ranked += row.substr(0, end) + "\n";
    }
    EXPECT_EQ(ranked,
              "rank,album,artist,tracks,plays\n"
              "1,Summer Hits,Various Artists,2,2\n"
              "2,Duets,\"Cy, Di\",1,1\n")
        << albums.output;
}

TEST_F(follow_player_test, a_player_that_never_sends_seeked_has_its_position_kept) {
    if (under_valgrind()) GTEST_SKIP() << "a follower under valgrind falls behind real time";
    start_follower();
    test_player& player = start_player("tests");
    play_one_track(player);
    std::this_thread::sleep_for(2500ms);
    const double position = report_number("Session events", "on_playback_time: ");
    EXPECT_GE(position, 2);
    EXPECT_LE(position, 3);
}

TEST_F(follow_player_test, a_player_that_vanishes_mid_track_stops_it) {
    start_follower();
    test_player& player = start_player("tests");
    play_one_track(player);
    player.process().end(SIGKILL);
    ASSERT_TRUE(wait_for_monitor(3));
    EXPECT_EQ(monitor(), (std::vector<std::string>{starting_play, new_track, stop_user}));
    EXPECT_TRUE(wait_for_message("the player org.mpris.MediaPlayer2.tests left the bus"));
    // The follower goes on, and picks up the next player.
    start_player("again").play("/t/2");
    ASSERT_TRUE(wait_for_monitor(5));
}

TEST_F(follow_player_test, of_two_players_one_is_followed) {
    test_player alpha("alpha");
    test_player beta("beta");
    start_follower();
    EXPECT_TRUE(wait_for_message("following org.mpris.MediaPlayer2.alpha"));
    EXPECT_TRUE(wait_for_message("also on the bus, not followed: org.mpris.MediaPlayer2.beta"));
    beta.play("/b/1");
    alpha.play("/a/1");
    ASSERT_TRUE(wait_for_monitor(2));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(monitor().size(), 2u);
}

// A player of one process under two names, each connection sending every signal, as VLC is.
class follow_two_names_test : public follow_player_test,
                              public ::testing::WithParamInterface<bool> {};

TEST_P(follow_two_names_test, is_followed_once_and_named_as_one) {
    const bool before_the_follower = GetParam();
    std::optional<test_player> twin;
    if (before_the_follower) twin.emplace("twin", std::vector<std::string>{"twin.instance7"});
    start_follower();
    if (!before_the_follower) twin.emplace("twin", std::vector<std::string>{"twin.instance7"});
    ASSERT_TRUE(wait_for_message("also on the bus as org.mpris.MediaPlayer2.twin")) << messages();
    twin->play("/t/1");
    twin->say({"set PlaybackStatus s Paused", "emit", "set PlaybackStatus s Playing", "emit",
               "seeked 30000000", "set PlaybackStatus s Stopped", "emit"});
    ASSERT_TRUE(wait_for_monitor(6)) << messages();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(monitor(),
              (std::vector<std::string>{starting_play, new_track, pause, pause, seek, stop_user}));
    EXPECT_EQ(messages().find("not followed"), std::string::npos) << messages();
}

INSTANTIATE_TEST_SUITE_P(cases, follow_two_names_test, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return row.param ? "there_before_the_follower"
                                              : "coming_after_the_follower";
                         });

TEST_F(follow_player_test, player_picks_the_player_by_the_end_of_its_name) {
    test_player alpha("alpha");
    test_player beta("beta.instance42");
    start_follower({"--player", "beta"});
    EXPECT_TRUE(wait_for_message("following org.mpris.MediaPlayer2.beta.instance42"));
    alpha.play("/a/1");
    beta.play("/b/1");
    ASSERT_TRUE(wait_for_monitor(2));
    EXPECT_EQ(report_line("Session averages", "tracks started: "), "tracks started: 1");
}

}  // namespace
}  // namespace tallyscope::testing
