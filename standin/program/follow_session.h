#pragma once
// `standin follow`: a host session in real time, as the shell's, whose player follows a real MPRIS
// player on the session bus (standin/mpris). The module's clock ticks every second, the played
// track moves on with it, and what the player publishes becomes the notifications the module
// counts. Typed lines (on a terminal, or from a pipe) are the shell's menu, answer and help; other
// programs run menu commands and read the reports through the control interface
// (follow_control.h). The store is saved
// every `save_every` seconds and when the session ends: SIGTERM, SIGINT, SIGHUP or the end of the
// input.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host_output.h"
#include "host_session.h"
#include "report_json.h"

namespace tallyscope::standin {

struct follow_options {
    // The player to follow: the first one when empty, else one whose bus name ends in it.
    std::string player;
    std::uint64_t save_every_seconds = 300;
};

// 0, or 1 when the bus cannot be reached, the module could not be loaded, the store could not be
// saved or the module broke the contract. A build without a D-Bus library says so and returns 1.
int run_follow(const host_options& options, const follow_options& follow, host_output& output);

// `standin send [MENU-PATH [yes|no]]`: runs the menu command in the follower on the session bus,
// the console lines it wrote going to standard output and the host's messages to standard error;
// without a path, shows the follower's menu. 0 when the command ran; 1 when it failed or no
// follower answers; 2 for a usage error.
int send_to_follower(std::span<const std::string> arguments, host_output& output);

// The reports `names` (menu names), as the module of the follower that holds `profile` prints
// them now. Nothing when no follower of that profile answers on the session bus (a build without
// a D-Bus library has none); a follower that fails to answer is named on `output`.
std::optional<std::vector<printed_report>> reports_of_follower(
    const std::filesystem::path& profile, const std::vector<std::string>& names,
    host_output& output);

}  // namespace tallyscope::standin
