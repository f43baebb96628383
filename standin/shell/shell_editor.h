#pragma once
// The shell's line editor, on libedit: emacs-style editing, a history of the lines entered (kept in
// a file between sessions, searched backwards with Ctrl-R), Tab completion, Ctrl-C that drops the
// line being typed, and a wait for keys that hands the time in between to the session's loop, so
// that host time passes while the user types. Output that the session writes while a line is being
// edited clears that line first; the editor draws the line again once the output is done. The
// editor reads standard input and writes the prompt and the line to standard error, so that
// standard output holds only the console.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "session_loop.h"
#include "shell_completion.h"

struct editline;
struct history;

namespace tallyscope::standin {

class line_editor {
  public:
    struct hooks {
        // Waits until the descriptor given (standard input) can be read, doing the session's work
        // meanwhile: the session's loop (session_loop::wait_for_input).
        std::function<wait_end(int input)> wait_for_input;
        // Forgets a Ctrl-C that came while no line was being read.
        std::function<void()> forget_interrupt;
        // True when the session must end (Ctrl-C, a hang-up): the line being read is dropped.
        std::function<bool()> ending;
        std::function<completion(std::string_view before_cursor)> complete;
    };

    // The number of lines the history keeps, in memory and in its file.
    static constexpr int history_lines = 1000;

    explicit line_editor(hooks actions);
    ~line_editor();
    line_editor(const line_editor&) = delete;
    line_editor& operator=(const line_editor&) = delete;

    struct read_result {
        enum class end { line, cancelled, input_ended } how;
        std::string text;  // the line, without its line break
    };
    // The next line after `prompt` (shown only on a terminal); cancelled when Ctrl-C dropped it;
    // input_ended at the end of the input or when the session must end.
    read_result read_line(const std::string& prompt);
    // Adds a line to the history.
    void remember(const std::string& line);
    // Reads the history kept in `file`, which is written there by save_history. A file that does
    // not exist yet is an empty history. Returns what went wrong, or nothing.
    std::optional<std::string> load_history(const std::filesystem::path& file);
    std::optional<std::string> save_history(const std::filesystem::path& file);
    // Standard input and standard error are a terminal: the line is edited there.
    bool on_terminal() const noexcept { return terminal_; }
    static bool terminal_present() noexcept;
    // The session is about to write a line.
    void before_output();

  private:
    static char* prompt_of(editline* editor);
    static int read_key(editline* editor, wchar_t* key);
    static unsigned char complete_key(editline* editor, int key);
    static line_editor& of(editline* editor);

    // The wait for the next key, with the idle work done in between; libedit's key codes.
    int next_key(wchar_t& key);
    unsigned char complete_here();

    hooks hooks_;
    bool terminal_;
    bool editing_ = false;    // a line is being read
    bool redraw_ = false;     // output cleared the line, which is to be drawn again
    bool cancelled_ = false;  // Ctrl-C dropped the line being read
    // A byte read that broke off a character before it, and is to be read again on its own.
    std::optional<char> held_byte_;
    std::string prompt_;
    editline* editor_ = nullptr;
    history* history_ = nullptr;
};

}  // namespace tallyscope::standin
