#pragma once
// Where the stand-in's text goes: the console, which is standard output with one console line per
// line and nothing else, and the messages of the host and of the program, which go to standard
// error.

#include <mutex>
#include <string_view>

namespace tallyscope::standin {

class host_output {
  public:
    virtual void console_line(std::string_view text) = 0;
    // One whole message line, without its line break.
    virtual void message(std::string_view text) = 0;

  protected:
    ~host_output() = default;
};

class stdio_output final : public host_output {
  public:
    void console_line(std::string_view text) override;
    // Flushes the console first, so that the two streams interleave in order on a terminal.
    void message(std::string_view text) override;

  private:
    std::mutex mutex_;  // a menu command may print from a worker thread
};

}  // namespace tallyscope::standin
