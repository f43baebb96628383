#pragma once
// What the tests of real players (mpv, VLC) share: audio files encoded for the test, and the
// player driven with playerctl, as a user drives one from a desktop.

#include <filesystem>
#include <string>
#include <vector>

namespace tallyscope::testing {

// A sine of `seconds` in `folder`/`name`, made by sox and, for other formats than WAV, the
// encoder named (flac, lame or oggenc).
std::filesystem::path encode(const std::filesystem::path& folder, const std::string& name,
                             int seconds, const std::string& encoder);

// playerctl against the player whose bus name ends in `player`.
class player_control {
  public:
    explicit player_control(std::string player) : player_(std::move(player)) {}
    // playerctl COMMAND...; a test failure when it fails.
    void operator()(const std::vector<std::string>& words) const;
    // Waits until the player's position has moved: it has opened the file and plays, and takes a
    // seek. Before that, a busy machine may see it publish the track and drop a seek sent early.
    void wait_until_playing() const;

  private:
    std::string player_;
};

}  // namespace tallyscope::testing
