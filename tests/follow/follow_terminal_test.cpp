// standin follow on a terminal of its own (a pseudo-terminal): the shell's line editing, Tab
// completion and the confirmation box asked at the prompt, while the player is followed and
// standin send and standin report are answered that the follower is busy as long as the box waits.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "follower.h"
#include "terminal_program.h"

namespace tallyscope::testing {
namespace {

class follow_terminal_test : public follow_test {};

TEST_F(follow_terminal_test, takes_typed_commands_and_asks_its_boxes_at_the_prompt) {
    terminal_program follower({TALLYSCOPE_STANDIN, "--profile", profile().string(), "follow"});
    ASSERT_TRUE(follower.started());
    ASSERT_TRUE(follower.expect("standin: following a player in real time"));
    ASSERT_TRUE(follower.prompt());
    test_player player("tests");
    ASSERT_TRUE(follower.expect("following org.mpris.MediaPlayer2.tests")) << follower.seen();
    // The monitor shows in the terminal when the track has started.
    ASSERT_EQ(send({"Tallyscope to console/Monitor events"}).status, 0);
    player.play("/t/1");
    ASSERT_TRUE(follower.expect("playback: on_playback_new_track")) << follower.seen();

    ASSERT_TRUE(follower.prompt(""));
    follower.type("men\t\"Tallyscope to console/Sta\t\r");
    ASSERT_TRUE(follower.expect("======== status ========"));
    EXPECT_TRUE(follower.expect("playing = true"));

    follower.type("menu \"Tallyscope to console/Reset/Reset total events\"\r");
    ASSERT_TRUE(
        follower.expect("Reset total events: Are you sure to reset total events? [yes/no] "));
    // The player is followed while the box waits, and a sent command waits its turn.
    player.say({"set PlaybackStatus s Paused", "emit"});
    ASSERT_TRUE(follower.expect("playback: on_playback_pause")) << follower.seen();
    const auto sent = send({"Tallyscope to console/Status"});
    EXPECT_EQ(sent.status, 1);
    EXPECT_EQ(sent.errors,
              "standin: send: the follower is busy: a command of its own runs or waits for an "
              "answer\n");
    const auto looked =
        run_command({TALLYSCOPE_STANDIN, "--profile", profile().string(), "report", "status"});
    EXPECT_EQ(looked.status, 1);
    EXPECT_TRUE(looked.errors.starts_with("standin: report: the follower is busy: "))
        << looked.errors;
    follower.type("n\r");
    ASSERT_TRUE(follower.expect("Aborted!"));
    ASSERT_TRUE(follower.prompt());
    follower.type("menu \"Tallyscope to console/Status\"\r");
    EXPECT_TRUE(follower.expect("paused = true"));
    ASSERT_TRUE(follower.prompt());

    follower.type("\x03");  // Ctrl-C ends it, as SIGINT does, with the store saved
    EXPECT_EQ(follower.exit_status(), 0) << follower.seen();
    EXPECT_TRUE(std::filesystem::exists(profile() / "configuration" / "foo_tallyscope.dll.cfg"));
}

}  // namespace
}  // namespace tallyscope::testing
