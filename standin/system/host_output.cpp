/*
 * Writes the program's output and messages through C stdio and remembers failed writes instead of
 * throwing, so that finish() can report them and adjust the exit status. The public calls and the
 * stream buffer take the same mutex, then use the helpers write(), write_line() and flush(), which
 * do not lock and rely on their caller for it. Once a stream's reader is gone, further text for it
 * is dropped.
 */
#include "host_output.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "terminal_text.h"

namespace tallyscope::standin {

void stdio_output::note_failure(stream_state& stream, int code) {
    // A pipe whose reader is gone: command-line tools end their output quietly then.
    if (code == EPIPE) {
        stream.closed = true;
        return;
    }
    // The first error is kept, as later ones often follow from it; -1 stands for a failure that
    // gave no errno.
    if (stream.error == 0) stream.error = code ? code : -1;
}

void stdio_output::write(stream_state& stream, std::string_view text) {
    if (stream.closed) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream.file) != text.size())
        note_failure(stream, errno);
}

void stdio_output::write_line(stream_state& stream, std::string_view text) {
    write(stream, text);
    write(stream, "\n");
}

void stdio_output::flush(stream_state& stream) {
    if (stream.closed) return;
    errno = 0;
    if (std::fflush(stream.file) != 0) note_failure(stream, errno);
}

// Every byte counts as written: a failure is reported at the end, as for the console.
stdio_output::text_buffer::int_type stdio_output::text_buffer::overflow(int_type c) {
    // An eof here carries no character to write, and not_eof returns a value that means success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    xsputn(&byte, 1);
    return c;
}

std::streamsize stdio_output::text_buffer::xsputn(const char* text, std::streamsize size) {
    std::lock_guard lock(owner_.mutex_);
    write(owner_.output_, text_for_terminal(std::string_view(text, static_cast<std::size_t>(size)),
                                            terminal_layout::lines));
    return size;
}

// Writes the text as it is, without passing it through text_for_terminal as xsputn does.
void stdio_output::text_buffer::put_checked(std::string_view text) {
    std::lock_guard lock(owner_.mutex_);
    write(owner_.output_, text);
}

void write_checked(std::ostream& out, std::string_view text) {
    // A stream with another kind of buffer, such as a string stream, gets the text by a plain
    // write.
    if (auto* checked = dynamic_cast<terminal_text_buffer*>(out.rdbuf())) {
        checked->put_checked(text);
    } else {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
}

void stdio_output::console_line(std::string_view text) {
    std::lock_guard lock(mutex_);
    write_line(output_, text_for_terminal(text));
}

void stdio_output::message(std::string_view text) {
    std::lock_guard lock(mutex_);
    // Pending output goes first, so that the message appears after it when both streams share a
    // terminal.
    flush(output_);
    write_line(errors_, text_for_terminal(text));
    flush(errors_);
}

int stdio_output::finish(int status) {
    std::lock_guard lock(mutex_);
    flush(output_);
    flush(errors_);
    bool lost = false;
    // The error stream comes second, so a failure to write the report about the output is still
    // noticed in its own turn.
    for (stream_state* stream : {&output_, &errors_}) {
        // A write made elsewhere (the help, the line editor) leaves only the stream's error mark.
        if (!stream->closed && stream->error == 0 && std::ferror(stream->file)) stream->error = -1;
        if (stream->error == 0) continue;
        lost = true;
        const std::string reason =
            stream->error > 0 ? std::generic_category().message(stream->error) : "a write failed";
        write_line(errors_, std::string("standin: cannot write ") + stream->name + ": " + reason);
        flush(errors_);
    }
    // Lost output turns status 0 into 1, while a status such as 3 stays 3, as it already tells of
    // a failure. A closed pipe alone does not count as lost.
    return lost && status == 0 ? 1 : status;
}

}  // namespace tallyscope::standin
