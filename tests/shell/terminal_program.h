#pragma once
// A program of the build run in a pseudo-terminal of its own, as a user at a terminal runs it:
// the test types keys and reads what the program shows there. The program is ended by its process
// id when the guard goes, also when the test fails.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "processes.h"

namespace tallyscope::testing {

class terminal_program {
  public:
    // Starts `command` (the program's path, then its arguments) with TERM=xterm and the variables
    // of `environment` ("NAME=value").
    explicit terminal_program(const std::vector<std::string>& command,
                              const std::vector<std::string>& environment = {});
    terminal_program(const terminal_program&) = delete;
    terminal_program& operator=(const terminal_program&) = delete;

    bool started() const { return process_.id() > 0; }
    void send_signal(int number) const { process_.send_signal(number); }

    void type(std::string_view keys);

    // Waits for the prompt "standin> ", then types `line` and Enter; false when no prompt comes.
    bool enter(std::string_view line);

    // Waits for `text` (a prompt or a question) and then for the line editor to take the keys one
    // by one. The editor shows its prompt before it takes the terminal out of line mode; keys
    // typed in between go through the terminal's line discipline, as typeahead does: each is
    // echoed twice, Ctrl-R reprints the line and Ctrl-D reaches the editor as a NUL. A person at
    // the terminal is never that quick, so a test waits as one does.
    bool prompt(std::string_view text = "standin> ",
                std::chrono::milliseconds within = std::chrono::milliseconds(20000));

    // Reads until `text` appears after what earlier expectations consumed; everything up to the
    // end of `text` is consumed. False when it does not appear within the time.
    bool expect(std::string_view text,
                std::chrono::milliseconds within = std::chrono::milliseconds(20000));

    // Reads all that comes within `period`, and consumes it.
    void settle(std::chrono::milliseconds period);

    // The text read up to the end of the last expectation that was met, and all read so far.
    std::string consumed() const { return seen_.substr(0, consumed_); }
    const std::string& seen() const { return seen_; }

    // The exit status once the program has ended, or nothing after `within`.
    // The bound is generous: under valgrind on a small machine a quit that saves, unloads and
    // checks for leaks takes tens of seconds; it only ends a test that would fail anyway.
    std::optional<int> exit_status(
        std::chrono::milliseconds within = std::chrono::milliseconds(90000));

  private:
    bool read_some(std::chrono::milliseconds within);
    void show_tail(const std::string& what) const;

    child_process process_;
    std::string seen_;
    std::size_t consumed_ = 0;
};

}  // namespace tallyscope::testing
