#pragma once
// A test of standin follow: a private session bus, a fresh profile, the follower on it with its
// console and messages kept in files, and the module's event monitor switched on through the
// control interface, so that every notification the module counts shows as a console line.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "processes.h"
#include "temp_folder.h"
#include "test_player.h"

namespace tallyscope::testing {

class follow_test : public ::testing::Test {
  protected:
    // With `bus_for_every_user`, the test's bus is open to every user of the machine.
    explicit follow_test(bool bus_for_every_user = false)
        : bus_(bus_for_every_user ? std::optional(folder_.path()) : std::nullopt) {}

    // Starts the follower with `arguments` after `follow`, and waits until it listens.
    void start_follower(const std::vector<std::string>& arguments = {}, bool input_pipe = false);
    // Ends the follower with `signal`; its exit status.
    int end_follower(int signal);

    // `standin send ARGUMENTS...`.
    command_result send(const std::vector<std::string>& arguments);
    // The monitor's lines so far, with the playback-order lines left out when `orders` is false.
    std::vector<std::string> monitor(bool orders = false) const;
    // Waits until the monitor has shown `count` lines (order lines left out); false after 15 s.
    bool wait_for_monitor(std::size_t count);
    // Waits until the follower's messages hold `text`.
    bool wait_for_message(const std::string& text);
    // A report's line that starts with `name` ("on_playback_seek: "), or nothing.
    std::optional<std::string> report_line(const std::string& report, const std::string& name);
    // The number after `name` on that line; NaN when there is none.
    double report_number(const std::string& report, const std::string& name);
    // A player of the tests' own that the follower, already running, has picked up.
    test_player& start_player(const std::string& name);
    // The player publishes a track as playing, and the follower has started it.
    void play_one_track(test_player& player);

    std::string messages() const { return file_text(folder_ / "errors"); }
    std::string console() const { return file_text(folder_ / "console"); }
    const std::filesystem::path& profile() const { return profile_; }

    temp_folder folder_;
    std::filesystem::path profile_ = folder_ / "profile";
    private_bus bus_;
    std::optional<child_process> follower_;
    std::vector<std::unique_ptr<test_player>> players_;
};

// The monitor's lines of playback notifications, as they are written.
namespace monitor_line {
inline const std::string starting_play = "playback: on_playback_starting (play)";
inline const std::string starting_next = "playback: on_playback_starting (next)";
inline const std::string starting_default = "playback: on_playback_starting (default)";
inline const std::string new_track = "playback: on_playback_new_track";
inline const std::string stop_eof = "playback: on_playback_stop (end of file)";
inline const std::string stop_user = "playback: on_playback_stop (user)";
inline const std::string stop_another = "playback: on_playback_stop (starting another)";
inline const std::string pause = "playback: on_playback_pause";
inline const std::string seek = "playback: on_playback_seek";
inline const std::string volume = "playback: on_volume_change";
inline const std::string played = "other: on_item_played";
inline const std::string dynamic_track = "playback: on_playback_dynamic_info_track";
inline const std::string order = "playlist: on_playback_order_changed";
}  // namespace monitor_line

}  // namespace tallyscope::testing
