#pragma once
// `standin shell`: a host session typed line by line in real time. The lines are the commands of
// session scripts, with line editing, history (kept between sessions) and Tab completion; the
// module's clock ticks every real second and a playing track moves on in real time, also while
// the user types. A confirmation box is asked in the terminal. `help` lists the commands; `quit`,
// the end of the input (Ctrl-D), a hang-up and SIGTERM end the session and save the store. At a
// terminal Ctrl-C drops the line being typed, stops a wait and answers No to a question; fed from
// a file or a pipe, it ends the session as SIGTERM does.
//
// Another real-time session (`standin follow`) is the shell with additions: a source of its own
// that the session's loop serves between commands and while the shell waits (a bus), saves in
// between, and fewer commands to type.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host_output.h"
#include "host_session.h"
#include "script_command.h"
#include "session_loop.h"
#include "shell_editor.h"

namespace tallyscope::standin {

struct shell_additions {
    // The program's command, which starts the host's messages ("standin: follow: ...").
    std::string_view command = "shell";
    // Shown on a terminal before the first prompt.
    std::string greeting =
        "standin: a session in real time; help lists the commands, Tab completes them, quit or "
        "Ctrl-D ends it";
    // What the session waits for and serves beside the input (a bus connection), in its loop.
    std::optional<session_loop::source> served;
    // The store is saved every so often while the session runs; zero: only at its end.
    std::chrono::seconds save_every{0};
    // Why a script command may not be typed here; empty when it may.
    std::function<std::string(const command_row&)> refusal;
    // False: nothing is read (standard input is no terminal, pipe or file); the session runs
    // until a signal ends it.
    bool read_input = true;
    // True: Ctrl-C ends the session as SIGTERM does, also at a terminal.
    bool interrupt_ends = false;
    // The lines typed at a terminal are kept between sessions (run_shell).
    bool keep_typed_lines = true;
    // Fed from a file or a pipe, each message about a line names it, and the exit status is a
    // script run's (run_shell).
    bool fed_as_script = true;
};

class shell_session;

// A shell session that something else drives as well.
class interactive_session {
  public:
    interactive_session(const host_options& options, host_output& output,
                        shell_additions additions);
    ~interactive_session();
    interactive_session(const interactive_session&) = delete;
    interactive_session& operator=(const interactive_session&) = delete;

    host_session& session_host();
    // The host's output as the shell writes it: the line being edited is cleared first.
    host_output& output();
    // True while a command runs or a confirmation box waits for its answer in the terminal.
    bool busy() const;
    // Ends the session after a failure that the caller has reported: run returns 1.
    void end_failed();
    // Runs the session to its end; the exit status, as run_shell.
    int run();

  private:
    std::unique_ptr<shell_session> session_;
};

// Runs the shell with a host made of `options`. Returns 0, or 1 when the module could not be
// loaded, the store could not be saved or the module broke the contract; a command that fails is
// reported and the shell goes on. Fed from a file or a pipe, it names the line of each error as
// `run` does and returns as `run` would: 2 when a line could not be read, else 1 when a command
// failed. In a build without line editing (Windows, or no libedit) it
// says so and returns 1.
int run_shell(const host_options& options, host_output& output);

}  // namespace tallyscope::standin
