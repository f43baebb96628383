/*
 * Decodes a map of D-Bus variants by walking a fixed table of properties, each row pairing a name
 * with a reader that checks the variant's type and value before storing it. The metadata is a map
 * in itself and goes through a second such table, whose readers fill one track. A reader that
 * refuses a value adds a line to the update's problems and leaves its field unset, so one bad
 * entry does not cost the others. The order of reading is the tables', whatever order the player
 * sent.
 */
#include "mpris_decode.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <vector>

#include "terminal_text.h"

namespace tallyscope::standin {

namespace {

using variant_map = std::map<std::string, sdbus::Variant>;

// A length beyond this is no track's: the player's figure is taken as no length at all.
constexpr double longest_track_seconds = 7 * 24 * 3600.0;

// `what` leads the sentence and `wanted` ends it with its article; the type is the D-Bus signature
// as sent. A Shuffle sent as text gives "the property Shuffle of type 's' is not true or false;
// left out".
std::string type_problem(std::string_view what, std::string_view name, const sdbus::Variant& value,
                         std::string_view wanted) {
    return std::string(what) + " " + std::string(name) + " of type '" + value.peekValueType() +
           "' is not " + std::string(wanted) + "; left out";
}

// A whole number of any of D-Bus's integer types.
std::optional<std::int64_t> whole_number(const sdbus::Variant& value) {
    // A variant's get must name the type it holds, or sdbus-c++ throws; so each signature is read
    // as its own type and then widened.
    const std::string type = value.peekValueType();
    if (type == "x") return value.get<std::int64_t>();
    if (type == "i") return value.get<std::int32_t>();
    if (type == "u") return value.get<std::uint32_t>();
    if (type == "n") return value.get<std::int16_t>();
    if (type == "q") return value.get<std::uint16_t>();
    if (type == "y") return value.get<std::uint8_t>();
    if (type == "t") {
        const auto big = value.get<std::uint64_t>();
        // Clamped, since the cast below would turn a larger value negative: a position far ahead
        // would then be taken for one before the start.
        if (big > static_cast<std::uint64_t>(INT64_MAX)) return INT64_MAX;
        return static_cast<std::int64_t>(big);
    }
    return std::nullopt;
}

// A number: a double, or a whole number.
std::optional<double> number(const sdbus::Variant& value) {
    if (value.peekValueType() == "d") return value.get<double>();
    if (const auto whole = whole_number(value)) return static_cast<double>(*whole);
    return std::nullopt;
}

// A text, capped; a list of texts (as xesam:artist and xesam:albumArtist are) joined by ", ",
// as the audio files' reader joins a tag's values.
std::optional<std::string> text(const sdbus::Variant& value, bool list_allowed) {
    // No value is returned only for a wrong type. An empty text or an empty list is still a text,
    // and the caller stores it as "".
    const std::string type = value.peekValueType();
    if (type == "s") return capped_text(value.get<std::string>());
    if (type == "o") return capped_text(value.get<sdbus::ObjectPath>());
    if (list_allowed && type == "as") {
        std::string joined;
        for (const auto& part : value.get<std::vector<std::string>>()) {
            // The separator goes in only once something has been joined: "A", "B" gives "A, B",
            // while an empty first part leaves no leading comma.
            joined += (joined.empty() ? "" : ", ") + part;
            // Stops one part past the cap, so a very long list does not build a string that is cut
            // anyway.
            if (joined.size() > longest_outside_text) break;
        }
        return capped_text(joined);
    }
    return std::nullopt;
}

// Lives for one read_metadata call and refers to that call's track and the update's problems. The
// track id is kept apart from the track because the id finally used is chosen after all keys are
// read.
struct metadata_context {
    published_track& track;
    std::string trackid;
    std::vector<std::string>& problems;
};

using metadata_reader = void (*)(metadata_context& context, std::string_view key,
                                 const sdbus::Variant& value);

void read_trackid(metadata_context& c, std::string_view key, const sdbus::Variant& value) {
    if (const auto id = text(value, false)) {
        c.trackid = *id;
    } else {
        c.problems.push_back(type_problem("the metadata's", key, value, "a track id"));
    }
}

// The member to fill is a template argument, so one body serves every optional text field and
// still fits the table's plain function pointer.
template <std::optional<std::string> published_track::*field, bool list_allowed>
void read_text(metadata_context& c, std::string_view key, const sdbus::Variant& value) {
    if (const auto found = text(value, list_allowed)) {
        c.track.*field = *found;
    } else {
        c.problems.push_back(type_problem("the metadata's", key, value, "a text"));
    }
}

// Separate from read_text because the track's url is a plain string, not an optional one: empty
// stands for none.
void read_url(metadata_context& c, std::string_view key, const sdbus::Variant& value) {
    if (const auto found = text(value, false)) {
        c.track.url = *found;
    } else {
        c.problems.push_back(type_problem("the metadata's", key, value, "a text"));
    }
}

void read_length(metadata_context& c, std::string_view key, const sdbus::Variant& value) {
    const auto microseconds = number(value);
    if (!microseconds) {
        c.problems.push_back(type_problem("the metadata's", key, value, "a length"));
        return;
    }
    // MPRIS lengths are in microseconds: 215000000 is 215 seconds.
    const double seconds = *microseconds / 1e6;
    // The finite check must stay: NaN fails both comparisons and would pass as a length. Zero is
    // refused too.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > longest_track_seconds) {
        c.problems.push_back("the metadata's " + std::string(key) + " of " +
                             std::to_string(*microseconds) +
                             " microseconds is no track's length; the track has none");
        return;
    }
    c.track.length_seconds = seconds;
}

// With no 'T' in the text, find gives npos and substr keeps it whole: "2004" stays "2004", and
// "2004-05-01T00:00:00Z" becomes "2004-05-01".
void read_date(metadata_context& c, std::string_view key, const sdbus::Variant& value) {
    const auto found = text(value, false);
    if (!found) {
        c.problems.push_back(type_problem("the metadata's", key, value, "a date"));
        return;
    }
    // An ISO 8601 date and time: the date is what the tags would hold.
    c.track.date = found->substr(0, found->find('T'));
}

void read_rating(metadata_context& c, std::string_view key, const sdbus::Variant& value) {
    const auto share = number(value);
    if (!share || !std::isfinite(*share) || *share < 0 || *share > 1) {
        c.problems.push_back("the metadata's " + std::string(key) +
                             " is not a rating from 0 to 1; left out");
        return;
    }
    // Rounds to the nearest star, halves upward: 0.8 gives 4, 0.5 gives 3 (from 2.5), 0.05 gives
    // 0. A result of 0 leaves the rating read before it, if there is one.
    const int stars = static_cast<int>(std::lround(*share * 5));
    // The user's rating wins over the player's own; no stars is no rating.
    if (stars > 0 && (key == "xesam:userRating" || !c.track.rating)) c.track.rating = stars;
}

void read_use_count(metadata_context& c, std::string_view key, const sdbus::Variant& value) {
    const auto count = whole_number(value);
    // Negative counts are refused before the cast to unsigned, which would make them huge. A count
    // sent as a double is refused as well.
    if (!count || *count < 0) {
        c.problems.push_back("the metadata's " + std::string(key) +
                             " is not a count of plays; left out");
        return;
    }
    c.track.play_count = static_cast<std::uint64_t>(*count);
}

// The key is handed on to the reader, which lets read_rating serve two rows and tell them apart.
struct metadata_row {
    std::string_view key;
    metadata_reader read;
};
// The keys read, in this order (the user's rating after the player's own, which it overrides).
constexpr metadata_row metadata_rows[] = {
    {"mpris:trackid", read_trackid},
    {"xesam:url", read_url},
    {"xesam:title", read_text<&published_track::title, false>},
    {"xesam:artist", read_text<&published_track::artist, true>},
    {"xesam:album", read_text<&published_track::album, false>},
    {"xesam:albumArtist", read_text<&published_track::album_artist, true>},
    {"mpris:length", read_length},
    {"xesam:contentCreated", read_date},
    {"xesam:autoRating", read_rating},
    {"xesam:userRating", read_rating},
    {"xesam:useCount", read_use_count},
};

// Builds a whole new track; keys that were not sent stay unset and are not carried over from an
// earlier one. The update gets the track only at the end, so if a reader throws, it has no track
// at all.
void read_metadata(player_update& update, std::string_view name, const sdbus::Variant& value) {
    if (value.peekValueType() != "a{sv}") {
        update.problems.push_back(type_problem("the property", name, value, "a metadata map"));
        return;
    }
    const auto entries = value.get<variant_map>();
    published_track track;
    metadata_context context{track, {}, update.problems};
    for (const auto& row : metadata_rows) {
        const auto found = entries.find(std::string(row.key));
        if (found != entries.end()) row.read(context, row.key, found->second);
    }
    // The source tells one track from the next by this id, so a player that sends no track id is
    // told apart by url, then by title. With none of the three the id is empty, and the track is
    // still handed on.
    track.id = !context.trackid.empty() ? context.trackid
               : !track.url.empty()     ? track.url
                                        : track.title.value_or("");
    update.track = std::move(track);
}

// The value is an int so that one type serves the tables of both enums; read_choice casts it back.
struct named_value {
    std::string_view name;
    int value;
};

// The match is exact, case included: "playing" is reported, not taken as Playing. `out` is written
// only on a match, and the table's size is deduced from the array.
template <class Enum, std::size_t size>
void read_choice(std::optional<Enum>& out, const named_value (&choices)[size],
                 std::vector<std::string>& problems, std::string_view name,
                 const sdbus::Variant& value) {
    const std::string type = value.peekValueType();
    if (type == "s") {
        const std::string given = value.get<std::string>();
        for (const auto& choice : choices) {
            if (choice.name == given) {
                out = static_cast<Enum>(choice.value);
                return;
            }
        }
        problems.push_back("the property " + std::string(name) + " of \"" + capped_text(given) +
                           "\" is none that MPRIS names; left out");
        return;
    }
    problems.push_back(type_problem("the property", name, value, "a text"));
}

constexpr named_value status_names[] = {
    {"Stopped", static_cast<int>(playback_status::stopped)},
    {"Playing", static_cast<int>(playback_status::playing)},
    {"Paused", static_cast<int>(playback_status::paused)},
};
constexpr named_value loop_names[] = {
    {"None", static_cast<int>(loop_status::none)},
    {"Track", static_cast<int>(loop_status::track)},
    {"Playlist", static_cast<int>(loop_status::playlist)},
};

void read_status(player_update& update, std::string_view name, const sdbus::Variant& value) {
    read_choice(update.status, status_names, update.problems, name, value);
}

void read_loop(player_update& update, std::string_view name, const sdbus::Variant& value) {
    read_choice(update.loop, loop_names, update.problems, name, value);
}

// Zero is accepted, and there is no upper limit: a volume of 1.5 is kept as it is.
void read_volume(player_update& update, std::string_view name, const sdbus::Variant& value) {
    const auto volume = number(value);
    if (!volume) {
        update.problems.push_back(type_problem("the property", name, value, "a volume"));
    } else if (!std::isfinite(*volume) || *volume < 0) {
        update.problems.push_back("the property Volume of " + std::to_string(*volume) +
                                  " is no volume; left out");
    } else {
        update.volume = *volume;
    }
}

void read_shuffle(player_update& update, std::string_view name, const sdbus::Variant& value) {
    if (value.peekValueType() == "b") {
        update.shuffle = value.get<bool>();
    } else {
        update.problems.push_back(type_problem("the property", name, value, "true or false"));
    }
}

// Takes integer types only, unlike the length, which may also be a double.
void read_position(player_update& update, std::string_view name, const sdbus::Variant& value) {
    const auto microseconds = whole_number(value);
    if (!microseconds) {
        update.problems.push_back(type_problem("the property", name, value, "a position"));
        return;
    }
    update.position = decode_position(*microseconds);
}

struct property_row {
    std::string_view name;
    void (*read)(player_update& update, std::string_view name, const sdbus::Variant& value);
};
// Both the decoding and followed_property go by this table, so a new row makes a property read and
// followed at once. Each reader fills a field of its own, so the order affects only the order of
// the problems.
constexpr property_row property_rows[] = {
    {"PlaybackStatus", read_status}, {"Metadata", read_metadata}, {"Volume", read_volume},
    {"LoopStatus", read_loop},       {"Shuffle", read_shuffle},   {"Position", read_position},
};

}  // namespace

// Seconds keep their fraction: 12500000 gives 12.5.
double decode_position(std::int64_t microseconds) {
    // mpv reports a position just before the start (-0.4 s) when a track plays again.
    return microseconds < 0 ? 0 : static_cast<double>(microseconds) / 1e6;
}

bool followed_property(std::string_view name) {
    return std::any_of(std::begin(property_rows), std::end(property_rows),
                       [&](const property_row& row) { return row.name == name; });
}

// A field left unset means not sent or refused; the source then keeps what it had, which is what
// lets a signal carry only the properties that changed.
player_update decode_player_properties(const variant_map& properties) {
    player_update update;
    for (const auto& row : property_rows) {
        const auto found = properties.find(std::string(row.name));
        if (found == properties.end()) continue;
        // Caught for each property, so that an sdbus error while one is read leaves the rest to be
        // decoded.
        try {
            row.read(update, row.name, found->second);
        } catch (const sdbus::Error& error) {
            update.problems.push_back("the property " + std::string(row.name) +
                                      " cannot be read: " + capped_text(error.getMessage()));
        }
    }
    return update;
}

}  // namespace tallyscope::standin
