// standin follow against the real mpv with its MPRIS plug-in, on a private session bus, over files
// encoded for the test, driven with playerctl as a user drives a player from a desktop: what the
// module counts must be what a host playing the same would deliver.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "follower.h"
#include "missing_install.h"
#include "real_player.h"
#include "shell.h"

namespace tallyscope::testing {
namespace {

using namespace monitor_line;
namespace fs = std::filesystem;

// Runs a real mpv on the session bus and compares the follower's monitor lines with a fixed
// sequence, and some of its report figures with expected values. A test starts the follower,
// starts mpv on files encoded for it, then sends one control at a time. After a control it waits
// for a count of monitor lines before sending the next, which keeps the order of notifications
// fixed. These counts run from the start of the test, so an added or dropped notification shifts
// the later ones.
constexpr const char* mpris_plugin = "/usr/lib/mpv-mpris/mpris.so";

class follow_mpv_test : public follow_test {
  protected:
    void SetUp() override {
        for (const char* tool : {"mpv", "playerctl", "sox", "flac", "lame", "oggenc", "dbus-send"})
            if (!has_tool(tool))
                TALLYSCOPE_MISSING_INSTALL(std::string(tool) + " is not installed");
        if (!fs::exists(mpris_plugin)) TALLYSCOPE_MISSING_INSTALL("mpv-mpris is not installed");
    }

    // Can be called again in one test once the earlier mpv has exited, since emplace replaces the
    // child held before.
    void start_mpv(const std::vector<fs::path>& files) {
        // No user configuration is read, and the null outputs need no sound device or display.
        // With idle on, mpv stays on the bus after its last file, so a final stop comes from the
        // track's end and not from the player leaving.
        std::vector<std::string> command = {"mpv",
                                            "--no-config",
                                            "--ao=null",
                                            "--vo=null",
                                            "--no-terminal",
                                            "--idle=yes",
                                            std::string("--script=") + mpris_plugin};
        for (const auto& file : files) command.push_back(file.string());
        child_options options = child_options::to_files("/dev/null", "/dev/null");
        // The plug-in claims this name, so readiness means that MPRIS can be reached, not merely
        // that the process runs.
        options.ready = {readiness::by::bus_name, "org.mpris.MediaPlayer2.mpv"};
        mpv_.emplace(command, options);
    }

    // mpv leaves, as when the user quits it: the MPRIS Quit method.
    void quit_mpv() {
        ASSERT_EQ(run_command({"dbus-send", "--session", "--type=method_call",
                               "--dest=org.mpris.MediaPlayer2.mpv", "/org/mpris/MediaPlayer2",
                               "org.mpris.MediaPlayer2.Quit"})
                      .status,
                  0);
        // The next mpv claims the same bus name, so the old process must be gone before start_mpv
        // waits for that name again.
        ASSERT_TRUE(mpv_->wait_exit().has_value());
    }

    std::optional<child_process> mpv_;
    player_control control_{"mpv"};
};

TEST_F(follow_mpv_test, a_playlist_played_to_its_end_counts_each_file_with_its_codec) {
    start_follower();
    start_mpv({encode(folder_.path(), "one.flac", 2, "flac"),
               encode(folder_.path(), "two.mp3", 2, "lame"),
               encode(folder_.path(), "three.ogg", 2, "oggenc")});
    // Three tracks of four lines each: starting, new track, played, stopped at the end. Only the
    // first start is the user's; the later ones follow from the playlist.
    ASSERT_TRUE(wait_for_monitor(12)) << console();
    EXPECT_EQ(monitor(), (std::vector<std::string>{starting_play, new_track, played, stop_eof,
                                                   starting_default, new_track, played, stop_eof,
                                                   starting_default, new_track, played, stop_eof}))
        << messages();
    EXPECT_EQ(report_line("Session codecs", "FLAC: "), "FLAC: 1");
    EXPECT_EQ(report_line("Session codecs", "MP3: "), "MP3: 1");
    EXPECT_EQ(report_line("Session codecs", "Vorbis: "), "Vorbis: 1");
    EXPECT_EQ(report_line("Session codecs", "lossless: "), "lossless: 1");
    // The MP3 and the Vorbis file; the FLAC file is the one lossless track.
    EXPECT_EQ(report_line("Session codecs", "lossy: "), "lossy: 2");
    EXPECT_EQ(report_line("Session events", "on_item_played: "), "on_item_played: 3");
}

TEST_F(follow_mpv_test, the_users_controls_become_the_hosts_notifications) {
    start_follower();
    // Twelve seconds leave room for the seeks to about 7 seconds, so no track ends by itself
    // between the controls.
    start_mpv({encode(folder_.path(), "first.flac", 12, "flac"),
               encode(folder_.path(), "second.mp3", 12, "lame")});
    ASSERT_TRUE(wait_for_monitor(2));
    control_.wait_until_playing();
    control_({"pause"});
    ASSERT_TRUE(wait_for_monitor(3));
    control_({"play"});
    // Resuming also shows as a pause line, so pause and play add two lines in all.
    ASSERT_TRUE(wait_for_monitor(4));
    control_({"position", "5"});  // set the position
    ASSERT_TRUE(wait_for_monitor(5));
    control_({"position", "2+"});  // seek on by two seconds
    ASSERT_TRUE(wait_for_monitor(6));
    control_({"volume", "0.5"});
    ASSERT_TRUE(wait_for_monitor(7));
    control_({"next"});
    // A skip adds three lines, from 7 to 10: the stop for another track, the start and the new
    // track. Going back adds the same three, and its start is also reported as next.
    ASSERT_TRUE(wait_for_monitor(10));
    control_({"previous"});
    ASSERT_TRUE(wait_for_monitor(13));
    control_({"stop"});
    ASSERT_TRUE(wait_for_monitor(14));
    EXPECT_EQ(monitor(),
              (std::vector<std::string>{starting_play, new_track, pause, pause, seek, seek, volume,
                                        stop_another, starting_next, new_track, stop_another,
                                        starting_next, new_track, stop_user}))
        << messages();
    // mpv gives the position it reached: 5, then two seconds on from where it was by then.
    EXPECT_NEAR(report_number("Session events", "----- last seek time: "), 7.5, 0.6);
    // 20·log10(0.5) decibels, as the single-precision figure the notification carries.
    EXPECT_EQ(report_line("Session events", "----- volume: "), "----- volume: -6.0205998");
    // The first file is started twice, at the beginning and again by the step back; the MP3 is
    // started once.
    EXPECT_EQ(report_line("Session codecs", "FLAC: "), "FLAC: 2");
    EXPECT_EQ(report_line("Session codecs", "MP3: "), "MP3: 1");
}

TEST_F(follow_mpv_test, a_track_looped_by_mpv_plays_again) {
    start_follower();
    start_mpv({encode(folder_.path(), "loop.flac", 3, "flac")});
    ASSERT_TRUE(wait_for_monitor(2));
    control_({"loop", "Track"});
    // Four lines of the first play and three of the second, whose played line proves that the
    // repeat counts as a play of its own.
    ASSERT_TRUE(wait_for_monitor(7)) << console() << messages();
    const auto lines = monitor();
    // The loop goes on while the test reads, so more lines may have arrived; only the first seven
    // are compared.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
              (std::vector<std::string>{starting_play, new_track, played, stop_eof,
                                        starting_default, new_track, played}))
        << console() << messages();
    // mpv's plug-in reports Shuffle on, whatever mpv does.
    EXPECT_EQ(report_line("Status", "playback order = "), "playback order = 4 shuffle (tracks)");
}

TEST_F(follow_mpv_test, a_player_that_quits_mid_track_stops_and_one_that_comes_back_is_followed) {
    start_follower();
    // Makes sure the follower has begun without a player, so that mpv is picked up as it appears
    // on the bus.
    ASSERT_TRUE(wait_for_message("waiting for an MPRIS player"));
    // Thirty seconds, so that the stop can only come from the quit and not from the track's end.
    const fs::path file = encode(folder_.path(), "long.flac", 30, "flac");
    start_mpv({file});
    ASSERT_TRUE(wait_for_monitor(2));
    quit_mpv();
    ASSERT_TRUE(wait_for_monitor(3));
    start_mpv({file});
    ASSERT_TRUE(wait_for_monitor(5));
    // The same file after the return is a new start by the user, not a continuation of the
    // playlist.
    EXPECT_EQ(monitor(), (std::vector<std::string>{starting_play, new_track, stop_user,
                                                   starting_play, new_track}));
    EXPECT_TRUE(wait_for_message("left the bus"));
}

TEST_F(follow_mpv_test, the_position_moves_on_each_second_and_is_corrected_at_each_seek) {
    if (under_valgrind()) GTEST_SKIP() << "a follower under valgrind falls behind real time";
    start_follower();
    start_mpv({encode(folder_.path(), "track.flac", 30, "flac")});
    ASSERT_TRUE(wait_for_monitor(2));
    control_.wait_until_playing();
    // Position 20 of 30 leaves ten seconds, so the track still plays when the position is read.
    control_({"position", "20"});
    ASSERT_TRUE(wait_for_monitor(3));
    ASSERT_EQ(monitor().back(), seek) << console();
    std::this_thread::sleep_for(2500ms);
    const double position = report_number("Session events", "on_playback_time: ");
    // 20 and the two or three seconds since, within a second.
    EXPECT_GE(position, 21) << console() << messages();
    EXPECT_LE(position, 23.5);
}

TEST_F(follow_mpv_test, the_store_holds_what_was_counted_once_the_follower_is_ended) {
    start_follower();
    start_mpv({encode(folder_.path(), "kept.flac", 30, "flac")});
    ASSERT_TRUE(wait_for_monitor(2));
    EXPECT_EQ(end_follower(SIGTERM), 0) << messages();
    // The next follower of the profile starts from the saved totals.
    start_follower();
    // One new track from the saved totals and one from the second follower, which finds the same
    // mpv still playing.
    EXPECT_EQ(report_line("Total events", "on_playback_new_track: "), "on_playback_new_track: 2");
}

}  // namespace
}  // namespace tallyscope::testing
