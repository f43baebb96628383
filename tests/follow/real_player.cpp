/*
 * Prepares audio files and controls a running player, both by running command-line tools. encode()
 * works through the shell, so its paths are quoted; player_control starts one playerctl process
 * per call and keeps nothing but the player's name between calls.
 */
#include "real_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "processes.h"
#include "shell.h"

namespace tallyscope::testing {

std::filesystem::path encode(const std::filesystem::path& folder, const std::string& name,
                             int seconds, const std::string& encoder) {
    // The name keeps its own ending: "one.flac" is made from "one.flac.wav", so source and result
    // never share a path.
    const auto wav = folder / (name + ".wav");
    const auto file = folder / name;
    run("sox -n -b 16 -r 44100 -c 2 " + quoted(wav) + " synth " + std::to_string(seconds) +
        " sine 440 vol 0.5");
    if (encoder == "flac") run("flac -s -f " + quoted(wav) + " -o " + quoted(file));
    if (encoder == "lame") run("lame --quiet " + quoted(wav) + " " + quoted(file));
    if (encoder == "oggenc") run("oggenc -Q " + quoted(wav) + " -o " + quoted(file));
    return file;
}

// `words` must not be empty, as the failure message takes the first one.
void player_control::operator()(const std::vector<std::string>& words) const {
    std::vector<std::string> command = {"playerctl", "--player=" + player_};
    command.insert(command.end(), words.begin(), words.end());
    ASSERT_EQ(run_command(command).status, 0) << words.front();
}

void player_control::wait_until_playing() const {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
        const auto position = run_command({"playerctl", "--player=" + player_, "position"});
        // playerctl prints the position in seconds. Text that is no number reads as 0 and so
        // counts as not yet playing.
        if (position.status == 0 && std::strtod(position.output.c_str(), nullptr) > 0.2) return;
        std::this_thread::sleep_for(50ms);
    }
    FAIL() << player_ << " does not play";
}

}  // namespace tallyscope::testing
