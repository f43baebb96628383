// standin follow against the real VLC with its D-Bus control, beside the tests of mpv: VLC is on
// the bus under two names from two connections of one process, each sending every signal, and
// sends Seeked at the position playback reached when it resumes and shortly after each seek. It
// is followed once and one seek of the user counts once. VLC refuses to run as root: a test run
// as root starts it as the user nobody, on a bus open to every user.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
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

constexpr const char* vlc_user = "nobody";

class follow_vlc_test : public follow_test {
  protected:
    follow_vlc_test() : follow_test(true) {}

    void SetUp() override {
        std::string missing;
        for (const char* tool : {"cvlc", "playerctl", "sox", "flac"})
            if (!has_tool(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
        if (geteuid() == 0 && !getpwnam(vlc_user))
            missing += std::string(missing.empty() ? "" : ", ") + "the user " + vlc_user;
        if (!missing.empty()) TALLYSCOPE_MISSING_INSTALL("the VLC tests need " + missing);
    }

    // VLC playing `files`, as the user nobody when the test runs as root, with a home of its own.
    void start_vlc(const std::vector<fs::path>& files) {
        const fs::path home = folder_ / "vlc-home";
        fs::create_directory(home);
        child_options options = child_options::to_files("/dev/null", "/dev/null");
        if (geteuid() == 0) {
            const passwd* user = getpwnam(vlc_user);
            ASSERT_NE(user, nullptr);
            ASSERT_EQ(chown(home.c_str(), user->pw_uid, user->pw_gid), 0);
            options.user = user->pw_uid;
            // Whatever the umask made them, the folder and the files are readable by that user.
            using fs::perms;
            constexpr perms readable = perms::owner_all | perms::group_read | perms::others_read;
            constexpr perms listable = perms::group_exec | perms::others_exec;
            fs::permissions(folder_.path(), listable, fs::perm_options::add);
            fs::permissions(folder_.path(), readable, fs::perm_options::add);
            for (const auto& file : files) fs::permissions(file, readable, fs::perm_options::add);
        }
        std::vector<std::string> command = {"env", "HOME=" + home.string(), "cvlc", "--intf",
                                            "dummy", "--control", "dbus", "--aout=alsa",
                                            "--alsa-audio-device=null", "--no-video",
                                            // The null device takes VLC's read-ahead at once,
                                            // which would end each file a second early.
                                            "--file-caching=10"};
        for (const auto& file : files) command.push_back(file.string());
        vlc_.emplace(command, options);
        ASSERT_TRUE(wait_for_message("also on the bus as org.mpris.MediaPlayer2.vlc"))
            << messages();
    }

    std::optional<child_process> vlc_;
    player_control control_{"vlc"};
};

TEST_F(follow_vlc_test, a_playlist_played_to_its_end_counts_each_file_once) {
    start_follower();
    start_vlc({encode(folder_.path(), "one.flac", 4, "flac"),
               encode(folder_.path(), "two.flac", 4, "flac")});
    ASSERT_TRUE(wait_for_monitor(8)) << console() << messages();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(monitor(), (std::vector<std::string>{starting_play, new_track, played, stop_eof,
                                                   starting_default, new_track, played, stop_eof}))
        << messages();
    EXPECT_EQ(messages().find("not followed"), std::string::npos) << messages();
    EXPECT_EQ(report_line("Session codecs", "FLAC: "), "FLAC: 2");
}

TEST_F(follow_vlc_test, the_users_controls_count_once_each) {
    start_follower();
    start_vlc({encode(folder_.path(), "long.flac", 30, "flac")});
    ASSERT_TRUE(wait_for_monitor(2)) << messages();
    control_.wait_until_playing();
    control_({"pause"});
    ASSERT_TRUE(wait_for_monitor(3));
    // VLC says where playback is once it resumes: no seek.
    control_({"play"});
    ASSERT_TRUE(wait_for_monitor(4));
    control_({"position", "10"});
    ASSERT_TRUE(wait_for_monitor(5));
    // VLC's second Seeked of the seek comes within a second; the volume after it shows it taken.
    std::this_thread::sleep_for(1s);
    control_({"volume", "0.5"});
    ASSERT_TRUE(wait_for_monitor(6));
    control_({"stop"});
    ASSERT_TRUE(wait_for_monitor(7));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(monitor(), (std::vector<std::string>{starting_play, new_track, pause, pause, seek,
                                                   volume, stop_user}))
        << messages();
    EXPECT_NEAR(report_number("Session events", "----- last seek time: "), 10, 0.6);
    EXPECT_EQ(report_line("Session events", "on_playback_seek: "), "on_playback_seek: 1");
}

}  // namespace
}  // namespace tallyscope::testing
