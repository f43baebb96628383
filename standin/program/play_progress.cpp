/*
 * Counts the files played and shows the tally, either as one line redrawn in place on a terminal
 * or, when `terminal_` is null, as a message now and then. Other output passes through here too,
 * so that the drawn line is erased before anything else is written. `shown_width_` ties these
 * together: it is the width of the line now on the screen, 0 for none.
 */
#include "play_progress.h"

namespace tallyscope::standin {

// Hours are not padded: 3725 seconds give "1:02:05".
std::string clock_text(std::uint64_t seconds) {
    auto two_digits = [](std::uint64_t value) {
        return std::string(value < 10 ? "0" : "") + std::to_string(value);
    };
    return std::to_string(seconds / 3600) + ":" + two_digits(seconds / 60 % 60) + ":" +
           two_digits(seconds % 60);
}

play_progress::play_progress(host_output& output, std::FILE* terminal, std::size_t total,
                             std::size_t skipped_folders)
    : output_(output), terminal_(terminal), total_(total), skipped_folders_(skipped_folders) {}

void play_progress::console_line(std::string_view text) {
    clear();
    output_.console_line(text);
}

void play_progress::message(std::string_view text) {
    clear();
    output_.message(text);
}

std::string play_progress::text() const {
    const std::string folders =
        skipped_folders_ == 0 ? ""
                              : ", " + std::to_string(skipped_folders_) +
                                    (skipped_folders_ == 1 ? " folder" : " folders") + " skipped";
    return "standin: " + std::to_string(done_) + " of " + std::to_string(total_) + " files, " +
           std::to_string(skipped_) + " skipped" + folders + ", " + clock_text(seconds_) +
           " played";
}

void play_progress::draw() {
    // What the module wrote to standard output goes first, where the line was cleared for it.
    std::fflush(stdout);
    std::string line = text();
    const std::size_t width = line.size();
    // Spaces cover the tail of a longer line before it: 60 characters over 64 get 4 spaces.
    if (width < shown_width_) line.append(shown_width_ - width, ' ');
    std::fputs(("\r" + line).c_str(), terminal_);
    std::fflush(terminal_);
    shown_width_ = width;
}

void play_progress::clear() {
    // Only draw raises the width, and it runs only with a terminal, so a null `terminal_` is not
    // written to below.
    if (shown_width_ == 0) return;
    std::fputs(("\r" + std::string(shown_width_, ' ') + "\r").c_str(), terminal_);
    std::fflush(terminal_);
    shown_width_ = 0;
}

void play_progress::file_done(bool skipped, std::uint64_t seconds) {
    ++done_;
    if (skipped) ++skipped_;
    seconds_ = seconds;
    if (terminal_) {
        // Drawing is slow on some terminals; a line that changes faster is not read anyway.
        const auto now = std::chrono::steady_clock::now();
        // The counts are already updated, so a draw passed over here loses nothing: the next one
        // shows them.
        if (now - drawn_ < std::chrono::milliseconds(100)) return;
        drawn_ = now;
        draw();
    } else if (done_ % lines_every == 0 && done_ < total_) {
        // The last file is left out, since finish writes the final tally.
        output_.message(text());
    }
}

void play_progress::finish() {
    if (!terminal_) {
        output_.message(text());
        return;
    }
    draw();
    std::fputs("\n", terminal_);
    std::fflush(terminal_);
    // The line feed leaves the tally standing; with the width at 0 a later clear won't blank the
    // new line.
    shown_width_ = 0;
}

}  // namespace tallyscope::standin
