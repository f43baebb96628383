#pragma once
// `standin history`: the profile's listening history as tables of listening per period and of
// plays ranked by track, artist, album, codec, sample rate or bit depth, over a range of dates,
// written as text, CSV or JSON, or as one page of charts. It only reads the history, so it needs
// no hold on the profile: another standin may record plays meanwhile.

#include <filesystem>
#include <ostream>
#include <span>
#include <string>

#include "host_output.h"

namespace tallyscope::standin {

// Runs the command with its words after `history`; returns the exit status (0; 1 when the
// history cannot be read or the page cannot be written; 2 for a usage error).
int show_history(const std::filesystem::path& profile, std::span<const std::string> words,
                 host_output& output, std::ostream& out);

// What the command's words are, for the help.
inline constexpr const char* history_usage = "[OPTION]...";
inline constexpr const char* history_help =
    "Shows the profile's listening history (DIR/history.sqlite, one row for every track the "
    "stand-in played). Options: --by day|week|month|year; --top "
    "tracks|artists|albums|codecs|samplerates|bitdepths N; --plays [--limit N]; --artist TEXT; "
    "--album TEXT; --title TEXT; --since DATE; --until DATE; --utc; "
    "--format text|csv|json; --html FILE. It shows plays, time played and distinct tracks and "
    "artists per period (every period from the first with plays to the last), and the top "
    "N tracks, artists, albums, codecs, sample rates or bit depths by plays with their share of "
    "the time played; --plays lists the last N plays (50; 0 for all), newest first; each --by, "
    "--top and --plays adds a table, --by month when none is given. --artist, --album and "
    "--title keep the plays whose track holds TEXT there (ignoring case). DATE is "
    "YYYY-MM-DD, both ends included; times are local (TZ, else the system's zone), or UTC with "
    "--utc. --format csv writes one table (RFC 4180), "
    "json one document with the query in it. --html FILE writes one self-contained page of "
    "charts and tables instead, and --export FILE [--as listenbrainz] the counted plays as "
    "ListenBrainz listens (JSON Lines); - is standard output for both. It only reads the history, "
    "which another standin may be "
    "writing meanwhile.";

}  // namespace tallyscope::standin
