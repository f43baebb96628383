#pragma once
// The progress of `standin play` on standard error: files done of the total, how many were
// skipped (and how many folders, when any), and the host time played. On a terminal one line is
// rewritten in place after each file (ten times a second at most); elsewhere (a log, a pipe) a line
// is written every `lines_every` files and once at the end. Everything else the host writes passes
// through, and on a terminal the progress line is cleared before it so that the two do not run into
// each other.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "host_output.h"

namespace tallyscope::standin {

class play_progress final : public host_output {
  public:
    static constexpr std::size_t lines_every = 100;

    // `terminal`: the terminal that standard error is, or null when it is none. `skipped_folders`
    // were skipped before any file played.
    play_progress(host_output& output, std::FILE* terminal, std::size_t total,
                  std::size_t skipped_folders = 0);

    void console_line(std::string_view text) override;
    void message(std::string_view text) override;

    // One more file is done, played or skipped; `seconds` of host time were played in all.
    void file_done(bool skipped, std::uint64_t seconds);
    // The final line.
    void finish();

  private:
    std::string text() const;
    void draw();
    void clear();

    host_output& output_;
    std::FILE* terminal_;
    std::size_t total_;
    std::size_t done_ = 0;
    std::size_t skipped_ = 0;
    std::size_t skipped_folders_;
    std::uint64_t seconds_ = 0;
    std::size_t shown_width_ = 0;  // of the line on the terminal; 0 when none is shown
    std::chrono::steady_clock::time_point drawn_{};
};

// Seconds as H:MM:SS, hours without limit.
std::string clock_text(std::uint64_t seconds);

}  // namespace tallyscope::standin
