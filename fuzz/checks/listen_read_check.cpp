/*
 * Runs a listen reader twice over the same text and checks what came out. The two public checks
 * each choose a format, work out from the text's lines how many plays a full reading must give,
 * and pass their reader to `check_reader` as a callable. `read_with` collects the plays and any
 * refusal, and the two results must agree before the first is examined. Plays handed over before a
 * refusal are held to the same rules as those of a complete reading.
 */
#include "listen_read_check.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "listen_reading.h"
#include "unicode_text.h"

namespace tallyscope::reliability {
namespace {

using namespace tallyscope::standin;

// What one reading gave: the plays handed on, written out, and the refusal, if any.
struct reading {
    std::vector<history_row> rows;
    // The rows as text, one per play, so that two readings can be compared as strings; "-" stands
    // for a missing value.
    std::string written;
    std::optional<listen_file_error> refusal;
};

// `read` is called with a stream and a function that takes each row. Only a `listen_file_error`
// counts as a refusal; any other exception passes through to the caller.
template <class Read>
reading read_with(std::string_view text, Read read) {
    reading result;
    std::istringstream in{std::string(text)};
    try {
        read(in, [&](const history_row& row) {
            result.rows.push_back(row);
            result.written +=
                std::to_string(row.started_utc) + ' ' + std::to_string(row.played_seconds) + ' ' +
                std::to_string(row.counted) + ' ' + row.artist.value_or("-") + '\t' +
                row.title.value_or("-") + '\t' + row.album.value_or("-") + '\t' +
                row.recording_mbid.value_or("-") + '\t' + row.album_artist.value_or("-") + '\n';
        });
    } catch (const listen_file_error& refused) {
        result.refusal = refused;
    }
    return result;
}

std::string row_fault(const history_row& row, listen_format format) {
    if (row.started_utc < earliest_start_utc || row.started_utc > latest_start_utc)
        return "a play starts at " + std::to_string(row.started_utc);
    // The finite test is needed because NaN would slip through both comparisons.
    if (!std::isfinite(row.played_seconds) || row.played_seconds < 0 ||
        row.played_seconds > static_cast<double>(longest_play_seconds))
        return "a play lasts " + std::to_string(row.played_seconds) + " s";
    // Artist and title are required, and text that folds to nothing counts as empty; the album
    // fields below may be absent, but if present they meet the same rule.
    for (const auto* text : {&row.artist, &row.title})
        if (!*text || !is_utf8(**text) || folded_text(**text).empty())
            return "a play has an artist or a title that is none, empty or not UTF-8";
    for (const auto* text : {&row.album, &row.album_artist})
        if (*text && (!is_utf8(**text) || folded_text(**text).empty()))
            return "a play has an album or an album artist that is empty or not UTF-8";
    if (row.recording_mbid && !is_musicbrainz_id(*row.recording_mbid))
        return "a play's recording id is \"" + *row.recording_mbid + "\"";
    if (row.source != source_name(format) || !row.track.empty() || row.program_command != "import")
        return "a play does not say that it was imported from its source";
    if (format == listen_format::listenbrainz && !row.counted) return "a listen is not counted";
    return {};
}

// The lines of `text` that hold more than blank space, and of those, the ones that do not begin
// with `#`.
struct line_counts {
    std::int64_t lines = 1, filled = 0, unmarked = 0;
};

// The text "a\n\n#b" gives 3 lines, 2 filled and 1 unmarked. Empty text still has 1 line, and a
// final newline opens one more, empty line.
line_counts counted_lines(std::string_view text) {
    line_counts counts;
    for (std::size_t at = 0; at <= text.size();) {
        auto end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const auto line = text.substr(at, end - at);
        if (line.find_first_not_of(" \t\r") != std::string_view::npos) {
            ++counts.filled;
            // Only a `#` in the very first column marks a line; one after a space counts as
            // unmarked.
            counts.unmarked += !line.starts_with('#');
        }
        if (end < text.size()) ++counts.lines;
        at = end + 1;
    }
    return counts;
}

// `expected_rows` is the number of plays a reading without a refusal must give; a negative number
// means that it can't be told from the lines, and the count is not checked.
template <class Read>
std::string check_reader(std::string_view text, listen_format format, std::int64_t expected_rows,
                         Read read) {
    const reading first = read_with(text, read);
    const reading second = read_with(text, read);
    if (first.written != second.written || first.refusal.has_value() != second.refusal.has_value())
        return "two readings of the same text differ";
    const auto lines = counted_lines(text).lines;
    if (first.refusal) {
        const auto& refused = *first.refusal;
        if (std::string_view(refused.what()).empty()) return "a refusal without a reason";
        // Line numbers start at 1 and blank lines count too, hence `lines` and not `filled` as the
        // upper bound.
        if (refused.line() < 1 || refused.line() > lines)
            return "a refusal names line " + std::to_string(refused.line()) + " of " +
                   std::to_string(lines);
        // `second.refusal` can be dereferenced here because the earlier comparison has made sure
        // that both readings refused or neither did.
        if (second.refusal->line() != refused.line() ||
            std::string_view(second.refusal->what()) != refused.what())
            return "two readings refuse the text differently";
    }
    for (const auto& row : first.rows)
        if (auto fault = row_fault(row, format); !fault.empty()) return fault;
    // A refused reading may have stopped partway, so its number of rows proves nothing.
    if (!first.refusal && expected_rows >= 0 &&
        static_cast<std::int64_t>(first.rows.size()) != expected_rows)
        return "the reading gave " + std::to_string(first.rows.size()) + " plays of " +
               std::to_string(expected_rows) + " lines";
    return {};
}

}  // namespace

std::string check_listenbrainz_read(std::string_view text) {
    // Text of JSON Lines holds a listen on each line that is not blank; an array (text that
    // begins with one), any number.
    const bool lines = !text.starts_with('[');
    return check_reader(
        text, listen_format::listenbrainz, lines ? counted_lines(text).filled : -1,
        [](std::istream& in, const row_taker& take) { read_listenbrainz(in, 1, take); });
}

std::string check_scrobbler_log_read(std::string_view text) {
    // The zone is fetched once and captured by reference, so both readings turn local times into
    // UTC by the same zone.
    const shown_zone local = shown_zone::local();
    // Lines that begin with `#` give no play, so three such lines followed by two others must give
    // 2 plays.
    return check_reader(
        text, listen_format::scrobbler_log, counted_lines(text).unmarked,
        [&](std::istream& in, const row_taker& take) { read_scrobbler_log(in, 1, local, take); });
}

}  // namespace tallyscope::reliability
