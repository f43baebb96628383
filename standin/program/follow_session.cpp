/*
 * Runs a host session whose player is one followed over the session bus. run_follow connects
 * first, then builds the session and hands control to the shell, whose loop asks watched and
 * due_in what to wait for and calls work to start on the bus, handle its requests and bring the
 * followed player up to date. Commands and report requests sent by other programs run inside that
 * same work call, their output captured for the caller. The sending_ flag keeps two of them from
 * overlapping, and bus_lost_ stops further use of a failed bus. Without sdbus-c++ the entry points
 * only answer that there is no follower.
 */
#include "follow_session.h"

#if defined(TALLYSCOPE_HAVE_SDBUS)

#include <sdbus-c++/Error.h>
#include <sdbus-c++/IConnection.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string_view>
#include <system_error>

#include "command_failed.h"
#include "confirmations.h"
#include "follow_control.h"
#include "module_reports.h"
#include "mpris_bus.h"
#include "mpris_source.h"
#include "platform_control.h"
#include "shell_session.h"

namespace tallyscope::standin {

namespace {

// The script commands a follower takes; the player it follows drives everything else.
constexpr std::array<std::string_view, 3> follow_commands = {"menu", "from-worker", "answer"};

// The host's output, also kept for the caller while a command sent over the bus runs; while a
// report is read over the bus, its console lines are the caller's only.
class capturing_output final : public host_output {
  public:
    explicit capturing_output(host_output& inner) : inner_(inner) {}
    // Sets or, with null, ends the capture. The target stays the caller's and must outlive the
    // capture, so each user resets it before its local goes out of scope. Ending it with the
    // default argument also puts console_too back to true.
    void capture(sent_output* into, bool console_too = true) noexcept {
        capture_ = into;
        console_too_ = console_too;
    }
    void console_line(std::string_view text) override {
        // A line is withheld from the inner output only while a capture with console_too false is
        // set; without a capture it always goes through.
        if (console_too_ || !capture_) inner_.console_line(text);
        if (capture_) capture_->console.emplace_back(text);
    }
    void message(std::string_view text) override {
        // Messages reach the follower's own output in either mode; console_too_ has no say here.
        inner_.message(text);
        if (capture_) capture_->messages.emplace_back(text);
    }

  private:
    host_output& inner_;
    sent_output* capture_ = nullptr;
    bool console_too_ = true;
};

// Input is read from a terminal, a pipe or a file; any other device (/dev/null, as a service
// manager gives) or none is no input, and the follower runs until a signal ends it.
bool input_readable() {
    if (isatty(STDIN_FILENO)) return true;
    struct stat status {};
    // A closed standard input makes fstat fail, which counts as no input.
    if (fstat(STDIN_FILENO, &status) != 0) return false;
    return S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode) || S_ISSOCK(status.st_mode);
}

class follow_session {
  public:
    // Members are initialised in the order they are declared, not in the order of this list. The
    // shell, source, players and control all take references to earlier members or callbacks
    // holding `this`, so the session must be built in place and stay there.
    follow_session(const host_options& options, const follow_options& follow, host_output& output,
                   std::unique_ptr<sdbus::IConnection> bus)
        : output_(output),
          bus_(std::move(bus)),
          save_every_(follow.save_every_seconds),
          shell_(options, output_, additions()),
          source_({shell_.session_host().playback(), shell_.session_host().notifications(),
                   shell_.session_host().settings(), shell_.output(), tracks_}),
          players_(*bus_, source_, shell_.output(), follow.player),
          control_(*bus_, handlers(), options.profile_folder, shell_.output()) {}

    // The session's status; 1 also when the bus failed under it.
    int run() { return shell_.run(); }

  private:
    shell_additions additions() {
        shell_additions added;
        added.command = "follow";
        added.greeting =
            "standin: following a player in real time; help lists the commands, quit or Ctrl-D "
            "ends it";
        added.served = session_loop::source{[this] { return watched(); },
                                            [this] { return due_in(); }, [this] { work(); }};
        added.save_every = save_every_;
        // An empty text means the command is taken; any other text is the reason it is refused.
        added.refusal = [](const command_row& row) {
            const bool taken = std::find(follow_commands.begin(), follow_commands.end(),
                                         row.name) != follow_commands.end();
            return taken ? std::string()
                         : std::string(
                               "not taken while following a player, whose own controls "
                               "drive playback (menu, from-worker and answer are)");
        };
        added.read_input = input_readable();
        added.interrupt_ends = true;  // as its help says: SIGINT ends following
        added.fed_as_script = false;
        added.keep_typed_lines = false;
        return added;
    }

    control_handlers handlers() {
        return {[this](const std::string& path, std::optional<bool> answer) {
                    return run_sent(path, answer);
                },
                [this] { return shell_.session_host().menu_text(); },
                [this] { return players_.followed(); },
                [this](const std::vector<std::string>& names) { return run_reports(names); }};
    }

    // The descriptor and events the loop waits on. An empty descriptor stands for nothing to
    // watch, both after the bus is lost and when sdbus-c++ cannot give its poll data.
    watched_descriptor watched() const {
        if (bus_lost_) return {};
        try {
            const auto poll_data = bus_->getEventLoopPollData();
            return {poll_data.fd, poll_data.events};
        } catch (const sdbus::Error&) {
            return {};
        }
    }

    // The bus's own timeout; at once until the follower has started on the bus.
    int due_in() const {
        // Zero makes the loop call work without waiting for bus traffic, which is what starts the
        // follower. Later, -1 means no time limit, as for poll.
        if (!started_) return 0;
        if (bus_lost_) return -1;
        try {
            return bus_->getEventLoopPollData().getPollTimeout();
        } catch (const sdbus::Error&) {
            return -1;
        }
    }

    void work() {
        if (!started_) {
            // Set before the attempt, so a failed start is not tried again on the next turn and
            // due_in stops asking for an immediate call.
            started_ = true;
            try {
                players_.start();
                control_.start();
            } catch (const sdbus::Error& error) {
                lose_bus(error);
            }
        }
        // Runs after a failed start too, where bus_lost_ makes it return at once. The flag is
        // tested again afterwards because draining can itself lose the bus.
        drain_bus();
        if (!bus_lost_) players_.catch_up();
    }

    void drain_bus() {
        if (bus_lost_) return;
        try {
            // Each call handles at most one pending request and returns false when none is left.
            // Handlers such as run_sent run within this loop.
            while (bus_->processPendingRequest()) {
            }
        } catch (const sdbus::Error& error) {
            lose_bus(error);
        }
    }

    // Without its bus the follower has nothing to follow: it ends as at SIGTERM, saving the
    // store, and its status is 1.
    void lose_bus(const sdbus::Error& error) {
        // Only the first failure is reported and ends the session; later ones find the flag set.
        if (bus_lost_) return;
        bus_lost_ = true;
        shell_.output().message("standin: follow: the session bus failed (" + error.getMessage() +
                                "); ending the session");
        shell_.end_failed();
    }

    void refuse_when_busy() const {
        // sending_ covers a request that arrives while an earlier one's command still runs;
        // shell_.busy() covers the follower's own commands. The exception reaches the caller as
        // the Busy error.
        if (shell_.busy() || sending_)
            throw command_busy(
                "the follower is busy: a command of its own runs or waits for an answer");
    }

    // The reports' lines, kept from the follower's own console. A report shows no box.
    sent_reports run_reports(const std::vector<std::string>& names) {
        // Must come before sending_ is set: a refusal thrown later would pass through the cleanup
        // and clear the flag of the command still running.
        refuse_when_busy();
        sending_ = true;
        sent_reports out;
        sent_output each;
        try {
            for (const auto& name : names) {
                // Emptied for each report, since its console lines were moved out and its messages
                // would otherwise be added to the total a second time.
                each = {};
                output_.capture(&each, false);
                shell_.session_host().run_menu_command(std::string(report_menu) + name, false);
                output_.capture(nullptr);
                // One entry is added per name, in the order asked, so reports[i] answers names[i].
                // A failure at any name discards the whole answer.
                out.reports.push_back(std::move(each.console));
                out.messages.insert(out.messages.end(), each.messages.begin(), each.messages.end());
            }
        } catch (...) {
            // `each` is about to be destroyed, so the output must stop pointing at it. A sending_
            // left true would make every later request fail as busy.
            output_.capture(nullptr);
            sending_ = false;
            throw;
        }
        sending_ = false;
        return out;
    }

    sent_output run_sent(const std::string& path, std::optional<bool> answer) {
        refuse_when_busy();
        sending_ = true;
        // A fresh object for each command, so an answer that an earlier command never used cannot
        // answer this one's box.
        sent_boxes_.emplace(shell_.output());
        // A box the sent command shows is answered as the sender said, else No: nobody is there
        // to be asked.
        sent_boxes_->queue_answer(answer.value_or(false));
        // The handler is a plain function with a context pointer, so `this` travels as the context
        // and answer_sent_box turns it back into the session.
        platform_control::set_message_box_handler(&follow_session::answer_sent_box, this);
        sent_output out;
        output_.capture(&out);
        try {
            shell_.session_host().run_menu_command(path, false);
        } catch (...) {
            // The same cleanup as after success: the capture points at a local, and the flag would
            // block later requests. The exception then goes on to the caller.
            output_.capture(nullptr);
            sending_ = false;
            throw;
        }
        output_.capture(nullptr);
        sending_ = false;
        return out;
    }

    static int answer_sent_box(void* context, const char16_t* caption, const char16_t* text,
                               UINT style) {
        auto& self = *static_cast<follow_session*>(context);
        return self.sent_boxes_->answer_box(caption, text, style);
    }

    capturing_output output_;
    // Declared before the players and the control object, which hold references to the connection,
    // so that it is destroyed after them.
    std::unique_ptr<sdbus::IConnection> bus_;
    // Must stay declared before shell_, because additions() reads it while shell_ is being
    // initialised.
    std::chrono::seconds save_every_;
    bool started_ = false;
    bool bus_lost_ = false;
    bool sending_ = false;
    std::optional<confirmations> sent_boxes_;
    followed_tracks tracks_;  // before the host, whose player holds on to them
    interactive_session shell_;
    mpris_source source_;
    mpris_bus players_;
    follow_control control_;
};

}  // namespace

int run_follow(const host_options& options, const follow_options& follow, host_output& output) {
    std::unique_ptr<sdbus::IConnection> bus;
    try {
        bus = sdbus::createSessionBusConnection();
    } catch (const sdbus::Error& error) {
        output.message("standin: follow: cannot connect to the session bus: " + error.getMessage());
        return 1;
    }
    // An optional lets construction sit inside the try while run stays outside it, so only a
    // system_error from building the session is reported here as a failure to start.
    std::optional<follow_session> session;
    try {
        session.emplace(options, follow, output, std::move(bus));
    } catch (const std::system_error& failure) {
        output.message("standin: follow: " + std::string(failure.what()));
        return 1;
    }
    return session->run();
}

}  // namespace tallyscope::standin

#else

#include <string_view>
#include <system_error>

namespace tallyscope::standin {

namespace {

int not_built(std::string_view command, host_output& output) {
    output.message("standin: " + std::string(command) +
                   " is not available in this build: it needs a POSIX system with libedit and "
                   "sdbus-c++ (D-Bus), which it was made without");
    return 1;
}

}  // namespace

int run_follow(const host_options&, const follow_options&, host_output& output) {
    return not_built("follow", output);
}

int send_to_follower(std::span<const std::string>, host_output& output) {
    return not_built("send", output);
}

// Returns nothing and writes no message, unlike the two functions above: to the caller this is the
// same as no follower answering.
std::optional<std::vector<printed_report>> reports_of_follower(const std::filesystem::path&,
                                                               const std::vector<std::string>&,
                                                               host_output&) {
    return std::nullopt;
}

}  // namespace tallyscope::standin

#endif
