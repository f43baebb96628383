#pragma once
// Plays that another program kept, read from its file for `standin history --import FILE`: a
// ListenBrainz export (listens as JSON Lines, or one JSON array of them) or an Audioscrobbler
// log (.scrobbler.log, versions 1.0 and 1.1), told apart by what the file holds, not by its name.
// Each play read is handed on as a row of the history that names no file and says its source; a
// line that cannot be read stops the reading with its number and the reason.

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "history_row.h"
#include "shown_zone.h"

namespace tallyscope::standin {

// What a reader hands each play to.
using row_taker = std::function<void(const history_row&)>;

// Why a file cannot be read: the line (from 1; 0 for the file as a whole) and the reason.
class listen_file_error : public std::runtime_error {
  public:
    listen_file_error(std::int64_t line, const std::string& reason)
        : std::runtime_error(reason), line_(line) {}
    std::int64_t line() const noexcept { return line_; }

  private:
    std::int64_t line_;
};

enum class listen_format { listenbrainz, scrobbler_log };

// What the history's column `source` says of a play read from a file of that kind, and what the
// user is told it was: "listenbrainz", "ListenBrainz listens".
std::string_view source_name(listen_format format);
std::string_view format_title(listen_format format);

// Reads the plays of `in`, whatever its kind, handing each to `take`; an Audioscrobbler log whose
// times are of no known zone is read in `local`. Returns the kind; listen_file_error when the
// file is of neither kind or a line of it cannot be read (what `take` throws goes on).
listen_format read_listen_file(std::istream& in, const shown_zone& local, const row_taker& take);

// The readers of each kind, for a file already known to be of it; `first_line` is the number of
// the stream's first line in the file.
void read_listenbrainz(std::istream& in, std::int64_t first_line, const row_taker& take);
void read_scrobbler_log(std::istream& in, std::int64_t first_line, const shown_zone& local,
                        const row_taker& take);

// Whether `text` has the form of a MusicBrainz id: a UUID, 36 characters of hexadecimal digits
// in groups of 8, 4, 4, 4 and 12 parted by hyphens.
bool is_musicbrainz_id(std::string_view text);
// The row of an imported play with its fields set, after the checks that every reader makes of
// a play (a start time the history keeps, an artist and a title that are UTF-8 and not empty);
// listen_file_error on `line` when one fails.
history_row imported_row(std::int64_t line, listen_format format, std::int64_t started_utc,
                         std::string artist, std::string title, std::optional<std::string> album);

}  // namespace tallyscope::standin
