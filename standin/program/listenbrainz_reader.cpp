// ListenBrainz listens: JSON objects, one a line (JSON Lines, as `--export` writes them), or
// elements of one JSON array (as the service's own export gives them). A listen has its start
// (`listened_at`, Unix seconds) and `track_metadata`: `artist_name`, `track_name`, an optional
// `release_name`, and in an optional `additional_info` the track's length (`duration_ms`, else
// `duration` in seconds), its `recording_mbid` (else the service's `mbid_mapping` gives one) and
// the album's artist (`release_artist_name`).

#include <algorithm>
#include <nlohmann/json.hpp>

#include "listen_reading.h"
#include "unicode_text.h"

namespace tallyscope::standin {

namespace {

using json = nlohmann::json;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The member `name` of `object` where it is there and not null.
const json* member(const json& object, const char* name) {
    const auto found = object.find(name);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// The text `name` of `object`, or none; listen_file_error when it is there but not a text.
std::optional<std::string> text_member(std::int64_t line, const json& object, const char* name) {
    const json* value = member(object, name);
    if (!value) return std::nullopt;
    if (!value->is_string())
        throw listen_file_error(line, std::string("its ") + name + " is not a text but " +
                                          std::string(value->type_name()));
    return value->get<std::string>();
}

std::string required_text(std::int64_t line, const json& object, const char* name) {
    auto text = text_member(line, object, name);
    if (!text) throw listen_file_error(line, std::string("it has no ") + name);
    return std::move(*text);
}

// The object `name` of `object`, or none; listen_file_error when it is there but no object.
const json* object_member(std::int64_t line, const json& object, const char* name) {
    const json* value = member(object, name);
    if (value && !value->is_object())
        throw listen_file_error(line, std::string("its ") + name + " is not an object but " +
                                          std::string(value->type_name()));
    return value;
}

// The track's length in seconds that `info` gives, or none.
std::optional<double> length_of(std::int64_t line, const json& info) {
    const std::pair<const char*, double> lengths[] = {{"duration_ms", 1000.0}, {"duration", 1.0}};
    for (const auto& [name, per_second] : lengths) {
        const json* value = member(info, name);
        if (!value) continue;
        if (!value->is_number() || value->get<double>() < 0 ||
            value->get<double>() > static_cast<double>(longest_play_seconds) * per_second)
            throw listen_file_error(
                line, std::string("its ") + name + " is not a length of zero or more");
        return value->get<double>() / per_second;
    }
    return std::nullopt;
}

history_row listen_row(std::int64_t line, const json& listen) {
    if (!listen.is_object())
        throw listen_file_error(
            line, "a listen is a JSON object, not " + std::string(listen.type_name()));
    const json* started = member(listen, "listened_at");
    if (!started) throw listen_file_error(line, "it has no listened_at");
    if (!started->is_number_integer())
        throw listen_file_error(line, "its listened_at is not a whole number of seconds");
    if (started->is_number_unsigned() &&
        started->get<std::uint64_t>() > static_cast<std::uint64_t>(latest_start_utc))
        throw listen_file_error(line,
                                "its time " + started->dump() + " is not between 1601 and 9999");
    const json* metadata = object_member(line, listen, "track_metadata");
    if (!metadata) throw listen_file_error(line, "it has no track_metadata");
    history_row row = imported_row(line, listen_format::listenbrainz, started->get<std::int64_t>(),
                                   required_text(line, *metadata, "artist_name"),
                                   required_text(line, *metadata, "track_name"),
                                   text_member(line, *metadata, "release_name"));
    row.counted = true;
    std::optional<std::string> mbid;
    if (const json* info = object_member(line, *metadata, "additional_info")) {
        row.played_seconds = length_of(line, *info).value_or(0);
        mbid = text_member(line, *info, "recording_mbid");
        if (auto album_artist = text_member(line, *info, "release_artist_name");
            album_artist && !folded_text(*album_artist).empty())
            row.album_artist = std::move(album_artist);
    }
    if (const json* mapping = object_member(line, *metadata, "mbid_mapping"); mapping && !mbid)
        mbid = text_member(line, *mapping, "recording_mbid");
    if (mbid && !mbid->empty()) {
        if (!is_musicbrainz_id(*mbid))
            throw listen_file_error(line,
                                    "its recording_mbid \"" + *mbid + "\" is not a MusicBrainz id");
        row.recording_mbid = std::move(mbid);
    }
    return row;
}

// What nlohmann's library says is wrong, without its label: "[json.exception.parse_error.101]
// parse error at line 1, column 2: syntax error ..." from its first ": ", "[json.exception.
// out_of_range.406] number overflow parsing '5E5555'" from its "] ".
std::string not_json(const std::string& what, std::string_view after) {
    const auto at = what.find(after);
    return "it is not JSON: " + (at == std::string::npos ? what : what.substr(at + after.size()));
}

// The listen that `text`, which begins on `line`, holds.
history_row parsed_listen(std::int64_t line, std::string_view text) {
    json listen;
    try {
        listen = json::parse(text);
    } catch (const json::parse_error& failure) {
        // On the line of the file where it is.
        const auto before = text.substr(0, failure.byte > 0 ? failure.byte - 1 : 0);
        throw listen_file_error(line + std::count(before.begin(), before.end(), '\n'),
                                not_json(failure.what(), ": "));
    } catch (const json::exception& failure) {
        // A number too large for a double, which names no place: the listen's line.
        throw listen_file_error(line, not_json(failure.what(), "] "));
    }
    return listen_row(line, listen);
}

// The elements of a JSON array, each handed to `each` with the line it begins on, found by the
// brackets and quotes around them; each element is parsed on its own.
template <class Each>
void read_array(std::istream& in, std::int64_t line, Each each) {
    // Read from the stream's buffer a character at a time, which its own get() does at several
    // times the cost.
    std::streambuf& buffer = *in.rdbuf();
    buffer.sbumpc();  // [
    std::string element;
    std::int64_t element_line = line;
    int depth = 0;
    bool quoted = false, escaped = false, after_comma = false;
    for (;;) {
        const auto next = buffer.sbumpc();
        if (next == std::istream::traits_type::eof())
            throw listen_file_error(line, "the array of listens has no end (])");
        const char c = static_cast<char>(next);
        if (c == '\n') ++line;
        if (quoted) {
            element += c;
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (depth == 0 && (c == ',' || c == ']')) {
            if (element.empty() && (c == ',' || after_comma))
                throw listen_file_error(line, "a listen is missing between commas");
            if (!element.empty()) each(element_line, element);
            element.clear();
            after_comma = c == ',';
            if (c == ']') break;
            continue;
        }
        if (element.empty()) {
            if (blank(c)) continue;
            element_line = line;
        }
        element += c;
        if (c == '"') quoted = true;
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') --depth;
        // A closing bracket that opens nothing: the element's parse says where.
        if (depth < 0) each(element_line, element);
    }
    for (auto next = buffer.sbumpc(); next != std::istream::traits_type::eof();
         next = buffer.sbumpc()) {
        if (next == '\n') ++line;
        if (!blank(static_cast<char>(next)))
            throw listen_file_error(line, "there is more after the array of listens");
    }
}

}  // namespace

void read_listenbrainz(std::istream& in, std::int64_t first_line, const row_taker& take) {
    if (in.peek() == '[') {
        read_array(in, first_line, [&](std::int64_t line, std::string_view element) {
            take(parsed_listen(line, element));
        });
        return;
    }
    std::string text;
    for (std::int64_t line = first_line; std::getline(in, text); ++line) {
        if (std::all_of(text.begin(), text.end(), blank)) continue;
        take(parsed_listen(line, text));
    }
}

}  // namespace tallyscope::standin
