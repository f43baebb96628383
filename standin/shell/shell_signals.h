#pragma once
// The signals that the shell takes over while it runs: a hang-up of the terminal (SIGHUP) and
// SIGTERM end the session cleanly, with the store saved, instead of killing the program; so does
// Ctrl-C (SIGINT) when the shell reads no terminal. At a terminal Ctrl-C interrupts what the
// shell is doing instead (the line being typed, a wait, a question). A change of the terminal's
// size (SIGWINCH) is passed to the line editor. The handlers
// only raise flags, which the main thread reads: a signal carries no context, so the flags are the
// one piece of global state here. Blocking waits return early (EINTR) when a signal arrives.

namespace tallyscope::standin {

class shell_signals {
  public:
    // Installs the handlers; the destructor puts the earlier ones back. `interrupt_cancels`: Ctrl-C
    // interrupts (take_interrupted) rather than ends the session.
    explicit shell_signals(bool interrupt_cancels);
    ~shell_signals();
    shell_signals(const shell_signals&) = delete;
    shell_signals& operator=(const shell_signals&) = delete;

    // True once a signal asked the session to end.
    static bool ending() noexcept;
    // True once after each Ctrl-C that interrupts.
    static bool take_interrupted() noexcept;
    // True once after each change of the terminal's size.
    static bool take_resized() noexcept;
};

}  // namespace tallyscope::standin
