#pragma once
// The control interface of a running `standin follow`, on the session bus beside the player it
// follows: `standin send` runs one of the module's menu commands in the follower and shows what
// the command wrote. The follower owns the name org.tallyscope.Standin and serves the object
// /org/tallyscope/Standin with the interface org.tallyscope.Standin.Follow:
//
//   Run(s path, s answer) -> (as console, as messages)
//       Runs the menu command at `path` below Help. `answer` ("yes", "no" or "") answers the
//       confirmation box the command shows; without one the box is answered No. Returns the
//       console lines and the host's messages the command wrote (the follower writes them too).
//       Fails with org.tallyscope.Standin.Error.Failed (no such command, say) or
//       org.tallyscope.Standin.Error.Busy (the follower's own terminal waits for an answer).
//   Menu() -> (as lines)
//       The menu below Help, as `menu` shows it.
//   Following() -> (s name)
//       The bus name of the player followed; empty while there is none.
//   Reports(s profile, as names) -> (aas reports, as messages)
//       The console lines of each of the module's reports named (their menu names below
//       "Tallyscope to console/"), as they stand now, and the host's messages while they ran; the
//       follower does not write them itself. `profile` is the profile folder of the asker, as
//       profile_identity gives it: a follower of another profile fails with
//       org.tallyscope.Standin.Error.OtherProfile, so that only the follower that holds a
//       profile answers for it. Names that are no report fail with Failed.
//
// `standin send` and `standin report` talk only to an owner of the name that is a program of
// their own user (the bus tells each connection's user id), and what they print of its answers
// is escaped as every text the stand-in shows on a terminal (text_for_terminal).

#include <sdbus-c++/IConnection.h>
#include <sdbus-c++/IObject.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_output.h"

namespace tallyscope::standin {

namespace control_bus {
constexpr const char* name = "org.tallyscope.Standin";
constexpr const char* path = "/org/tallyscope/Standin";
constexpr const char* interface = "org.tallyscope.Standin.Follow";
constexpr const char* failed = "org.tallyscope.Standin.Error.Failed";
constexpr const char* busy = "org.tallyscope.Standin.Error.Busy";
constexpr const char* other_profile = "org.tallyscope.Standin.Error.OtherProfile";
}  // namespace control_bus

// The text by which asker and follower name one profile folder: its absolute path, with links
// and dot segments resolved as far as the folder exists.
std::string profile_identity(const std::filesystem::path& profile);

// What a command run through the interface wrote.
struct sent_output {
    std::vector<std::string> console;
    std::vector<std::string> messages;
};

// What the reports asked through the interface wrote: each report's console lines, in the order
// asked, and the host's messages.
struct sent_reports {
    std::vector<std::vector<std::string>> reports;
    std::vector<std::string> messages;
};

// The follower's side. Each handler may throw command_failed, which the caller gets as the
// error Failed, or command_busy for Busy.
struct control_handlers {
    std::function<sent_output(const std::string& path, std::optional<bool> answer)> run;
    std::function<std::vector<std::string>()> menu;
    std::function<std::string()> following;
    // The reports named, which follow_control has checked to be reports.
    std::function<sent_reports(const std::vector<std::string>& names)> reports;
};

class command_busy : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class follow_control {
  public:
    // `profile`: the profile folder the follower holds.
    follow_control(sdbus::IConnection& connection, control_handlers handlers,
                   const std::filesystem::path& profile, host_output& output);
    // Takes the name and serves the object; a follower that cannot take the name (another
    // follower on the bus has it) says so and goes on without the interface.
    void start();

  private:
    sdbus::IConnection& connection_;
    control_handlers handlers_;
    std::string profile_;
    host_output& output_;
    std::unique_ptr<sdbus::IObject> object_;
};

}  // namespace tallyscope::standin
