/*
 * Turns a track announced by a player into title-format fields, preferring the tags of its local
 * file. The url is first decoded to a path; a successful read supplies all the fields, and any
 * other outcome falls back to the player's metadata, with file_problem set only when a read was
 * tried and failed.
 */
#include "published_fields.h"

#include <cmath>

#include "audio_track.h"
#include "terminal_text.h"
#include "text_conversions.h"

namespace tallyscope::standin {

namespace {

constexpr std::string_view file_scheme = "file://";

// -1 marks a character that is no hex digit, so test the result before calculating with it.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void set_if(field_map& fields, std::string_view name, const std::optional<std::string>& value) {
    if (value) fields.insert_or_assign(std::string(name), *value);
}

field_map metadata_fields(const published_track& track) {
    field_map fields;
    set_if(fields, "title", track.title);
    set_if(fields, "artist", track.artist);
    set_if(fields, "album", track.album);
    set_if(fields, "album artist", track.album_artist);
    set_if(fields, "date", track.date);
    // The fraction is cut, not rounded: 215.9 gives "215".
    if (track.length_seconds > 0)
        fields["length_seconds"] = std::to_string(static_cast<long long>(track.length_seconds));
    if (track.rating) fields["rating"] = std::to_string(*track.rating);
    if (track.play_count) fields["play_count"] = std::to_string(*track.play_count);
    return fields;
}

}  // namespace

std::optional<std::filesystem::path> local_file_of(std::string_view url) {
    if (!url.starts_with(file_scheme)) return std::nullopt;
    std::string_view rest = url.substr(file_scheme.size());
    // file:///path, or file://localhost/path; another host's file is not local.
    if (rest.starts_with("localhost/")) rest.remove_prefix(std::string_view("localhost").size());
    if (!rest.starts_with('/')) return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // The bound keeps both digits inside the text, and a % without two hex digits after it
        // stays as written. "%2F" gives 2 * 16 + 15 = 47, a slash.
        if (rest[i] == '%' && i + 2 < rest.size() && hex_digit(rest[i + 1]) >= 0 &&
            hex_digit(rest[i + 2]) >= 0) {
            path += static_cast<char>(hex_digit(rest[i + 1]) * 16 + hex_digit(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // A decoded %00 would cut the path short wherever it is used as a C string, naming a different
    // file.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return std::filesystem::path(path);
}

published_fields fields_of(const published_track& track) {
    published_fields result;
    if (const auto file = local_file_of(track.url)) {
        auto read = read_file_fields(*file);
        if (read.ok()) {
            // The file's tags are as long as whoever wrote it made them: capped as the player's.
            for (auto& [name, value] : read.fields) value = capped_text(value);
            result.fields = std::move(read.fields);
            return result;
        }
        result.file_problem = "cannot read " + path_to_utf8(*file) + ": " + read.error;
    }
    result.fields = metadata_fields(track);
    return result;
}

}  // namespace tallyscope::standin
