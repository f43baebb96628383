#pragma once
// What must hold for the readers of other programs' listens (ListenBrainz listens, an
// Audioscrobbler log) over any text: each either refuses it with a reason and a line of the text,
// or hands on one play for each line (for JSON Lines) or each play line (for a log) that it
// holds, every play one the history keeps (a start time of its range, seconds played of none or
// more, an artist and a title of UTF-8 text, an album and its artist of UTF-8 text or none, a
// recording id of a MusicBrainz id's form or none, a source, no file); and a second reading
// gives the same.

#include <string>
#include <string_view>

namespace tallyscope::reliability {

// Empty when every rule holds, else a description of the first one broken.
std::string check_listenbrainz_read(std::string_view text);
std::string check_scrobbler_log_read(std::string_view text);

}  // namespace tallyscope::reliability
