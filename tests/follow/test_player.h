#pragma once
// The tests' own MPRIS player (mpris_test_player) as a test drives it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processes.h"

namespace tallyscope::testing {

// The tests' player on the bus as org.mpris.MediaPlayer2.NAME, and under each of `also` from a
// connection of its own.
class test_player {
  public:
    explicit test_player(const std::string& name, const std::vector<std::string>& also = {})
        : process_(command(name, also), options()) {}

    // Sends the command lines, each answered before the next goes.
    void say(const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            process_.write_line(line);
            const std::string verb = line.substr(0, line.find(' '));
            ASSERT_EQ(process_.read_line(), "done " + verb) << line;
        }
    }

    // A track published as playing: its id, a title and `extra` metadata lines.
    void play(const std::string& id, const std::vector<std::string>& extra = {},
              const std::string& length_microseconds = "60000000") {
        std::vector<std::string> lines = {"meta mpris:trackid o " + id, "meta xesam:title s " + id,
                                          "meta mpris:length x " + length_microseconds};
        lines.insert(lines.end(), extra.begin(), extra.end());
        lines.insert(lines.end(), {"set PlaybackStatus s Playing", "emit"});
        say(lines);
    }

    // How many times a peer has read the player's Volume (each GetAll does).
    std::uint64_t volume_reads() {
        process_.write_line("reads");
        const auto answer = process_.read_line().value_or("");
        EXPECT_EQ(process_.read_line(), "done reads");
        return answer.starts_with("reads ") ? std::stoull(answer.substr(6)) : 0;
    }

    child_process& process() { return process_; }

  private:
    // Ready once it says so, on the bus under its names.
    static child_options options() {
        child_options options = child_options::piped(true);
        options.ready = {readiness::by::line, "ready"};
        return options;
    }
    static std::vector<std::string> command(const std::string& name,
                                            const std::vector<std::string>& also) {
        std::vector<std::string> words = {TALLYSCOPE_TEST_PLAYER, name};
        words.insert(words.end(), also.begin(), also.end());
        return words;
    }

    child_process process_;
};

}  // namespace tallyscope::testing
