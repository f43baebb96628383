#pragma once
// Where the stand-in's text goes: the console, which is standard output with one console line per
// line and nothing else, and the messages of the host and of the program, which go to standard
// error. Whatever the standard streams are given is shown as text_for_terminal writes it, so
// that no text from outside can steer the terminal they are shown on.

#include <cstdio>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string_view>

namespace tallyscope::standin {

// A stream's buffer that shows its text as text_for_terminal writes it, and takes text that is
// so already without checking it again.
class terminal_text_buffer : public std::streambuf {
  public:
    // `text` is as text_for_terminal(text, terminal_layout::lines) writes it.
    virtual void put_checked(std::string_view text) = 0;
};

// Writes `text`, which is as text_for_terminal(text, terminal_layout::lines) writes it, to `out`:
// through a terminal_text_buffer without its check, to any other stream as it is.
void write_checked(std::ostream& out, std::string_view text);

class host_output {
  public:
    virtual void console_line(std::string_view text) = 0;
    // One whole message line, without its line break.
    virtual void message(std::string_view text) = 0;

  protected:
    ~host_output() = default;
};

// A write that fails is not retried; the run goes on, and finish() reports it. A stream whose
// reader went away (a closed pipe, as in `standin demo | head`) takes nothing more, quietly.
class stdio_output final : public host_output {
  public:
    void console_line(std::string_view text) override;
    // Flushes the console first, so that the two streams interleave in order on a terminal.
    void message(std::string_view text) override;
    // Standard output for text beside the console (the help, a history, the reports as JSON),
    // watched as the console is.
    std::ostream& text() noexcept { return text_; }
    // Flushes both streams; returns the exit status of a run that ended with `status`: 1 instead
    // of 0 when anything written to either stream was lost, after a message saying so where one
    // can still be written. Everything written to the streams outside this object counts too.
    int finish(int status);

  private:
    class text_buffer final : public terminal_text_buffer {
      public:
        explicit text_buffer(stdio_output& owner) : owner_(owner) {}
        void put_checked(std::string_view text) override;

      protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize size) override;

      private:
        stdio_output& owner_;
    };

    struct stream_state {
        std::FILE* file;
        const char* name;
        int error = 0;        // the first failure's errno, or -1 when it gave none
        bool closed = false;  // its reader went away
    };
    // Writes `text`, unless the stream takes nothing more.
    static void write(stream_state& stream, std::string_view text);
    static void write_line(stream_state& stream, std::string_view text);
    static void flush(stream_state& stream);
    static void note_failure(stream_state& stream, int code);

    std::mutex mutex_;  // a menu command may print from a worker thread
    stream_state output_{stdout, "the standard output"};
    stream_state errors_{stderr, "the standard error"};
    text_buffer text_buffer_{*this};
    std::ostream text_{&text_buffer_};
};

}  // namespace tallyscope::standin
