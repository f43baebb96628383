// An Audioscrobbler log (.scrobbler.log), as portable players write it: a first line
// #AUDIOSCROBBLER/1.0 or /1.1, header lines #TZ/UTC or #TZ/UNKNOWN (times of the player's clock,
// read here as local time) and #CLIENT/NAME, then a play a line of tab-separated fields: artist,
// album, title, track number, duration in seconds, rating (L listened, S skipped), start time in
// Unix seconds, and an optional MusicBrainz recording id.

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <vector>

#include "listen_reading.h"

namespace tallyscope::standin {

namespace {

constexpr std::string_view version_mark = "#AUDIOSCROBBLER/";
constexpr std::string_view zone_mark = "#TZ/";
constexpr std::string_view client_mark = "#CLIENT/";
constexpr std::string_view versions[] = {"1.0", "1.1"};

enum field { artist, album, title, track_number, duration, rating, started, mbid, field_count };
constexpr std::string_view field_names[field_count] = {
    "artist", "album", "title", "track number", "duration", "rating", "time", "MusicBrainz id"};

// The whole number `text` (digits, a minus sign first where `negative` allows one), or none.
std::optional<std::int64_t> whole_number(std::string_view text, bool negative) {
    if (text.empty() || (!negative && text.front() == '-')) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The fields of a play's line, parted at its tabs.
std::vector<std::string_view> fields_of(std::string_view text) {
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
        const auto tab = text.find('\t', at);
        fields.push_back(text.substr(at, tab == std::string_view::npos ? tab : tab - at));
        if (tab == std::string_view::npos) return fields;
        at = tab + 1;
    }
}

struct log_state {
    bool versioned = false;
    // Whether the log's times are the player's clock (#TZ/UNKNOWN) rather than UTC.
    bool local_times = true;
    bool played = false;
};

void read_header(std::int64_t line, std::string_view text, log_state& log) {
    if (!log.versioned) {
        if (!text.starts_with(version_mark))
            throw listen_file_error(line, "an Audioscrobbler log begins with " +
                                              std::string(version_mark) + "1.0 or 1.1");
        const auto version = text.substr(version_mark.size());
        if (std::find(std::begin(versions), std::end(versions), version) == std::end(versions))
            throw listen_file_error(line, "it is an Audioscrobbler log of version \"" +
                                              std::string(version) +
                                              "\", and this standin reads 1.0 and 1.1");
        log.versioned = true;
        return;
    }
    if (log.played)
        throw listen_file_error(line, "a header line comes after the plays, not before them");
    if (text.starts_with(zone_mark)) {
        const auto zone = text.substr(zone_mark.size());
        if (zone != "UTC" && zone != "UNKNOWN")
            throw listen_file_error(
                line, "its time zone \"" + std::string(zone) + "\" is neither UTC nor UNKNOWN");
        log.local_times = zone == "UNKNOWN";
        return;
    }
    if (text.starts_with(client_mark)) return;
    throw listen_file_error(line, "it is a header line of no known kind (#TZ/ or #CLIENT/)");
}

history_row play_row(std::int64_t line, std::string_view text, const log_state& log,
                     const shown_zone& local) {
    const auto fields = fields_of(text);
    if (fields.size() != field_count - 1 && fields.size() != field_count)
        throw listen_file_error(line, std::to_string(fields.size()) +
                                          " fields where a play has 7 or 8, parted by tabs");
    auto number = [&](field which, bool negative) {
        const auto value = whole_number(fields[which], negative);
        if (!value)
            throw listen_file_error(line, "its " + std::string(field_names[which]) + " \"" +
                                              std::string(fields[which]) +
                                              "\" is not a whole number");
        return *value;
    };
    if (!fields[track_number].empty()) number(track_number, false);
    const std::int64_t seconds = number(duration, false);
    if (seconds > longest_play_seconds)
        throw listen_file_error(line, "its duration " + std::to_string(seconds) + " is too long");
    if (fields[rating] != "L" && fields[rating] != "S")
        throw listen_file_error(line, "its rating \"" + std::string(fields[rating]) +
                                          "\" is neither L (listened) nor S (skipped)");
    // A clock of no known zone is read as the local one, which must be known: a log read in a
    // zone taken for UTC would keep its plays at other times, and a second import, in the right
    // zone, would add them all again.
    if (log.local_times && local.taken_for_utc())
        throw listen_file_error(line,
                                "its time is of the player's clock (#TZ/UNKNOWN), which is "
                                "read as local time, and TZ names the zone \"" +
                                    local.name() +
                                    "\", which the system does not know: set TZ to one it "
                                    "knows");
    std::int64_t started_at = number(started, true);
    // Times beyond those the history keeps are refused before a zone reads them.
    if (log.local_times && started_at >= earliest_start_utc && started_at <= latest_start_utc)
        started_at = local.moment_of(started_at);
    history_row row =
        imported_row(line, listen_format::scrobbler_log, started_at, std::string(fields[artist]),
                     std::string(fields[title]), std::string(fields[album]));
    row.counted = fields[rating] == "L";
    // A skipped play is known only to have ended before its half: no time is counted for it.
    row.played_seconds = row.counted ? static_cast<double>(seconds) : 0;
    if (fields.size() > mbid && !fields[mbid].empty()) {
        if (!is_musicbrainz_id(fields[mbid]))
            throw listen_file_error(
                line, "its MusicBrainz id \"" + std::string(fields[mbid]) + "\" is not one");
        row.recording_mbid = std::string(fields[mbid]);
    }
    return row;
}

}  // namespace

void read_scrobbler_log(std::istream& in, std::int64_t first_line, const shown_zone& local,
                        const row_taker& take) {
    log_state log;
    std::string text;
    for (std::int64_t line = first_line; std::getline(in, text); ++line) {
        if (text.ends_with('\r')) text.pop_back();
        if (text.empty()) continue;
        if (!log.versioned || text.starts_with('#')) {
            read_header(line, text, log);
            continue;
        }
        log.played = true;
        take(play_row(line, text, log, local));
    }
    if (!log.versioned)
        throw listen_file_error(first_line, "an Audioscrobbler log begins with " +
                                                std::string(version_mark) + "1.0 or 1.1");
}

}  // namespace tallyscope::standin
