/*
 * Tells which kind of listen file a stream holds from its first character that is neither byte
 * order mark nor blank, and passes the stream on to the reader of that kind. That character is
 * only peeked at, so the reader still finds it, and the line count goes along so that errors name
 * lines of the whole file. The ListenBrainz reader comes back here for the checks on ids and rows,
 * which report failures by throwing listen_file_error.
 */
#include "listen_reading.h"

#include <array>
#include <cctype>

#include "unicode_text.h"

namespace tallyscope::standin {

namespace {

struct format_names {
    std::string_view source, title;
};

// By listen_format.
constexpr std::array<format_names, 2> names{{
    {"listenbrainz", "ListenBrainz listens"},
    {"scrobbler-log", "an Audioscrobbler log"},
}};

constexpr std::string_view byte_order_mark = "\xef\xbb\xbf";
constexpr std::string_view log_mark = "#AUDIOSCROBBLER/";

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string_view source_name(listen_format format) {
    // The enum's value is the index, so the table must keep the order of listen_format.
    return names[static_cast<std::size_t>(format)].source;
}

std::string_view format_title(listen_format format) {
    return names[static_cast<std::size_t>(format)].title;
}

listen_format read_listen_file(std::istream& in, const shown_zone& local, const row_taker& take) {
    // A byte order mark, then blank space, are passed over: what comes next tells the kind.
    for (const char mark : byte_order_mark) {
        // peek gives a byte as 0 to 255, while a plain char may be negative: without the cast 0xEF
        // might never match.
        if (in.peek() != static_cast<unsigned char>(mark)) break;
        in.get();
    }
    std::int64_t line = 1;
    while (in.peek() != std::istream::traits_type::eof() && blank(static_cast<char>(in.peek())))
        if (in.get() == '\n') ++line;
    const auto next = in.peek();
    // A file of blank space holds no listens, as an export of none is.
    if (next == std::istream::traits_type::eof() || next == '{' || next == '[') {
        // At the end of the stream the reader finds no line, so `take` is never called.
        read_listenbrainz(in, line, take);
        return listen_format::listenbrainz;
    }
    if (next == '#') {
        read_scrobbler_log(in, line, local, take);
        return listen_format::scrobbler_log;
    }
    throw listen_file_error(0,
                            "it is neither ListenBrainz listens (JSON) nor an Audioscrobbler "
                            "log (a first line of " +
                                std::string(log_mark) + "1.1)");
}

bool is_musicbrainz_id(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        // Digits of either case pass. The cast is needed because isxdigit is undefined for
        // negative values other than EOF.
        if (hyphen ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

history_row imported_row(std::int64_t line, listen_format format, std::int64_t started_utc,
                         std::string artist, std::string title, std::optional<std::string> album) {
    if (started_utc < earliest_start_utc || started_utc > latest_start_utc)
        throw listen_file_error(
            line, "its time " + std::to_string(started_utc) + " is not between 1601 and 9999");
    // These point into the parameters, so the moves into the row must wait until the loop is done.
    const std::pair<std::string_view, const std::string*> texts[] = {
        {"artist", &artist}, {"title", &title}, {"album", album ? &*album : nullptr}};
    for (const auto& [name, text] : texts) {
        if (!text) continue;
        if (!is_utf8(*text))
            throw listen_file_error(line, "its " + std::string(name) + " is not UTF-8 text");
        // A text that folds to nothing counts as missing. An album may do so, and is then left
        // unset below.
        if (name != "album" && folded_text(*text).empty())
            throw listen_file_error(line, "it has no " + std::string(name));
    }
    history_row row;
    row.started_utc = started_utc;
    row.artist = std::move(artist);
    row.title = std::move(title);
    if (album && !folded_text(*album).empty()) row.album = std::move(album);
    row.program_command = "import";
    row.source = std::string(source_name(format));
    return row;
}

}  // namespace tallyscope::standin
