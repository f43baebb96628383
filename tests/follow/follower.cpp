/*
 * Runs `standin follow` as a child process whose output goes to the files console and errors, and
 * reads back what it did. The waits and monitor() read those files again at each call, while
 * send() runs a second standin process that talks to the live follower. start_follower() has to
 * come before the rest, since it creates the child, fills the files and switches the event monitor
 * on.
 */
#include "follower.h"

#include <signal.h>

#include <cmath>
#include <sstream>
#include <thread>

namespace tallyscope::testing {

namespace {
// How long a wait for the follower's next line may take before the test fails: a bound that only
// a failing test meets, generous because the follower under valgrind on a busy machine takes tens
// of seconds to start.
constexpr auto patience = 60s;
}  // namespace

void follow_test::start_follower(const std::vector<std::string>& arguments, bool input_pipe) {
    std::vector<std::string> command = {TALLYSCOPE_STANDIN, "--profile", profile_.string(),
                                        "follow"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    child_options options = child_options::to_files(folder_ / "console", folder_ / "errors");
    options.input_pipe = input_pipe;
    follower_.emplace(command, options);
    ASSERT_TRUE(wait_for_message("standin: follow: ")) << messages();
    // The control interface is served once the follower listens.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The request that switches the monitor on also serves as the probe: a status of 0 shows
        // that the interface answers. The 100 attempts sleep about two seconds in all, plus the
        // time each send takes.
        if (send({"Tallyscope to console/Monitor events"}).status == 0) return;
        std::this_thread::sleep_for(20ms);
    }
    FAIL() << "the follower does not answer standin send: " << messages();
}

// Needs an earlier start_follower(), because follower_ holds no child until then.
int follow_test::end_follower(int signal) { return follower_->end(signal); }

command_result follow_test::send(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {TALLYSCOPE_STANDIN, "send"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_command(command);
}

std::vector<std::string> follow_test::monitor(bool orders) const {
    std::vector<std::string> lines;
    std::istringstream in(console());
    for (std::string line; std::getline(in, line);) {
        const bool monitored = line.starts_with("playback: ") || line.starts_with("playlist: ") ||
                               line.starts_with("other: ");
        if (monitored && (orders || line != monitor_line::order)) lines.push_back(line);
    }
    return lines;
}

// Satisfied by `count` lines or more, counted from the follower's start and not from this call.
// Surplus lines do not fail it, so a test that forbids them compares monitor() afterwards.
bool follow_test::wait_for_monitor(std::size_t count) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (monitor().size() < count) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool follow_test::wait_for_message(const std::string& text) {
    return wait_for_text(folder_ / "errors", text, patience);
}

std::optional<std::string> follow_test::report_line(const std::string& report,
                                                    const std::string& name) {
    const auto sent = send({"Tallyscope to console/" + report});
    std::istringstream in(sent.output);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(name)) return line;
    return std::nullopt;
}

// With the name "on_playback_seek: " and the line "on_playback_seek: 1", the text left is "1" and
// the result 1.0. The NaN of an absent line fails an EXPECT_NEAR, as no comparison with NaN holds.
double follow_test::report_number(const std::string& report, const std::string& name) {
    const auto line = report_line(report, name);
    return line ? std::stod(line->substr(name.size())) : std::nan("");
}

test_player& follow_test::start_player(const std::string& name) {
    // Held by pointer, so that the reference returned stays valid when a later player makes the
    // vector grow.
    players_.emplace_back(std::make_unique<test_player>(name));
    // EXPECT and not ASSERT: gtest's fatal assertions return without a value, which this function
    // cannot do.
    EXPECT_TRUE(wait_for_message("following org.mpris.MediaPlayer2." + name)) << messages();
    return *players_.back();
}

void follow_test::play_one_track(test_player& player) {
    player.play("/t/1");
    // The two lines are the starting and the new track. As the count runs from the follower's
    // start, this waits for the track only when the monitor has shown nothing before.
    ASSERT_TRUE(wait_for_monitor(2)) << messages();
}

}  // namespace tallyscope::testing
