#include "history_queries.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>

#include "history_failure.h"
#include "sqlite_statement.h"
#include "unicode_text.h"

namespace tallyscope::standin {

namespace {

// A file of the history, or a track's plays of no file, with what the queries group by, each
// text or track as a small number: the same number for the same text or track.
struct known_track {
    int name = -1;        // its path; -1 for none
    int recording = -1;   // its track (recording); -1 for none
    int shown_name = -1;  // the first path of its track, which names the track; -1 for none
    int artist = -1;      // -1 for none
    std::optional<std::string> title, artist_text, album, codec, recording_mbid;
    // Whose album it is: its album artist, else its artist.
    std::optional<std::string> album_owner;
    std::optional<std::int64_t> sample_rate, bits_per_sample;
    std::optional<double> length_seconds;
    // Whether its plays pass the filters.
    bool shown = true;
    // Numbered from 0 among the files and the tracks of no file; none for the unknown.
    std::size_t number = static_cast<std::size_t>(-1);
};

bool passes(const std::optional<std::string>& text, const std::optional<std::string>& filter) {
    return !filter || (text && holds_folded(*text, *filter));
}

// A file with its track's texts, first the files of each track, then each track with no file
// (for its plays of none): the id of the file or track, the file's path, the track's title,
// artist and album, the file's codec, sample rate, bits per sample and length, the track's id
// and MusicBrainz recording id, and its album artist.
constexpr std::string_view known_tracks_sql =
    "SELECT f.id, f.path, t.title, t.artist, t.album, f.codec, f.sample_rate, f.bits_per_sample, "
    "f.length_seconds, f.track_id, t.recording_mbid, t.album_artist FROM track_paths f LEFT JOIN "
    "tracks t ON t.id = f.track_id "
    "ORDER BY f.track_id, f.id";
constexpr std::string_view tracks_sql =
    "SELECT id, NULL, title, artist, album, NULL, NULL, NULL, NULL, id, recording_mbid, "
    "album_artist FROM tracks";

class history_tracks {
  public:
    history_tracks(const history_database& database, const history_filters& filters) {
        read(database, known_tracks_sql, files_, filters);
        read(database, tracks_sql, without_file_, filters);
        name_texts_.resize(names_.size());
        for (const auto& [text, number] : names_)
            name_texts_[static_cast<std::size_t>(number)] = text;
    }

    // The file `id` of a play where it has one (`has_file`), else its track `id`.
    const known_track& of(bool has_file, std::int64_t id) const {
        static const known_track unknown;
        const auto& known = has_file ? files_ : without_file_;
        const auto found = known.find(id);
        return found != known.end() ? found->second : unknown;
    }
    const std::string& name_text(int name) const {
        return name_texts_[static_cast<std::size_t>(name)];
    }
    // How many files and tracks of no file there are (known_track::number counts them).
    std::size_t count() const { return count_; }
    // How many different names, tracks and artists there are.
    std::size_t name_count() const { return names_.size(); }
    std::size_t recording_count() const { return recordings_.size(); }
    std::size_t artist_count() const { return artists_.size(); }

  private:
    static int number_of(std::unordered_map<std::string, int>& numbers, const std::string& text) {
        return numbers.try_emplace(text, static_cast<int>(numbers.size())).first->second;
    }

    void read(const history_database& database, std::string_view sql,
              std::unordered_map<std::int64_t, known_track>& known,
              const history_filters& filters) {
        sqlite_statement statement(database.handle(), sql);
        while (statement.step()) {
            // Any number another program may have written is an id: none sizes anything.
            const auto [slot, fresh] = known.try_emplace(statement.integer(0));
            known_track& track = slot->second;
            if (fresh) track.number = count_++;
            auto text = [&](int column) -> std::optional<std::string> {
                if (statement.is_null(column)) return std::nullopt;
                return statement.text(column);
            };
            auto number = [&](int column) -> std::optional<std::int64_t> {
                if (statement.is_null(column)) return std::nullopt;
                return statement.integer(column);
            };
            const auto path = text(1);
            if (path) track.name = number_of(names_, *path);
            if (!statement.is_null(9)) {
                const auto [recording, added] =
                    recordings_.try_emplace(statement.integer(9), recording_names_.size());
                if (added) recording_names_.push_back(track.name);
                track.recording = static_cast<int>(recording->second);
                track.shown_name = recording_names_[recording->second];
            }
            track.title = text(2);
            track.artist_text = text(3);
            track.artist = track.artist_text ? number_of(artists_, *track.artist_text) : -1;
            track.album = text(4);
            track.codec = text(5);
            track.sample_rate = number(6);
            track.bits_per_sample = number(7);
            if (!statement.is_null(8)) track.length_seconds = statement.real(8);
            track.recording_mbid = text(10);
            track.album_owner = text(11);
            if (!track.album_owner || track.album_owner->empty())
                track.album_owner = track.artist_text;
            track.shown = passes(track.artist_text, filters.artist) &&
                          passes(track.album, filters.album) &&
                          passes(track.title ? track.title : path, filters.title);
        }
    }

    std::unordered_map<std::int64_t, known_track> files_, without_file_;
    std::size_t count_ = 0;
    std::unordered_map<std::string, int> names_, artists_;
    // Each track's number, and the first path of each.
    std::unordered_map<std::int64_t, std::size_t> recordings_;
    std::vector<int> recording_names_;
    std::vector<std::string> name_texts_;
};

struct play {
    std::int64_t started_utc;
    double seconds;
    bool counted;
    // The file the play was of where it has one (`has_file`), else its track: its id, and what
    // the history knows of it.
    bool has_file;
    std::int64_t file_or_track;
    const known_track* track;
    // Tracks passed over while it played.
    std::int64_t passed_over;
    // Where it came from, where it was imported and this was asked for (see scan_plays), valid
    // while the play is visited; empty for a play of this program.
    std::string_view source = {};
};

// The plays a program of ours can have written (history_row.h): every query leaves out the
// others; a value of another type, or none, is out of range too.

plays_out_of_range out_of_range_of(const history_database& database);

// Whether the range holds every start time a play can have.
bool whole_time(const history_range& range) {
    return range.since_utc <= earliest_start_utc && range.until_utc > latest_start_utc;
}

// The order of the table read backwards: the last written first.
constexpr std::string_view last_written_first = " ORDER BY id DESC";

// Whether the plays of `range` in `order` are all those of the table, in its own order forwards
// or backwards: read fastest from the table itself, with no condition.
bool reads_whole_table(const history_range& range, std::string_view order) {
    return (order.empty() || order == last_written_first) && whole_time(range);
}

// The plays of the range ?1 to ?2 (or of the whole table) in the order `order` (none,
// last_written_first, or an ORDER BY of start times), with their sources where `with_source`;
// scan_plays leaves out those out of range (start_in_range, seconds_in_range), more cheaply than
// SQL can. A range or an order of start times is read by way of their index.
std::string plays_sql(const history_range& range, std::string_view order, bool with_source) {
    return std::string(
               "SELECT started_utc, played_seconds, counted, track_id, path_id, passed_over") +
           (with_source ? ", source FROM plays" : " FROM plays") +
           (reads_whole_table(range, order) ? ""
                                            : " WHERE started_utc >= ?1 AND started_utc < ?2") +
           std::string(order);
}

// The row's start time (column 0) where it is in range.
std::optional<std::int64_t> start_in_range(const sqlite_statement& row) {
    if (row.type(0) != SQLITE_INTEGER) return std::nullopt;
    const std::int64_t started = row.integer(0);
    if (started < earliest_start_utc || started > latest_start_utc) return std::nullopt;
    return started;
}
// The row's seconds played (column 1) where they are in range.
std::optional<double> seconds_in_range(const sqlite_statement& row) {
    const int type = row.type(1);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return std::nullopt;
    const double seconds = row.real(1);
    if (seconds < 0 || seconds > static_cast<double>(longest_play_seconds)) return std::nullopt;
    return seconds;
}

// Counts a row that is out of range (start time or seconds played missing) into `left_out`, and
// notes whether the rows in range come in time order; whether the row is in range.
bool count_in(plays_out_of_range& left_out, const std::optional<std::int64_t>& start, bool played,
              std::int64_t& last_start) {
    if (start && played) {
        if (*start < last_start) left_out.written_in_time_order = false;
        last_start = *start;
        return true;
    }
    ++left_out.plays;
    left_out.start_times += !start;
    left_out.seconds_played += !played;
    return false;
}

// Calls `each` with every play of the range whose track passes its filters, in the order
// `order` (see plays_sql), with its source where `with_source`; stops where `each` returns
// false. With `left_out`, which only a reading of the whole table in its own order takes, it
// counts the plays out of range too, those of every track.
template <class Each>
void scan_plays(const history_database& database, const history_range& range,
                const history_tracks& tracks, Each each, std::string_view order = {},
                bool with_source = false, plays_out_of_range* left_out = nullptr) {
    sqlite_statement statement(database.handle(), plays_sql(range, order, with_source));
    if (!reads_whole_table(range, order)) {
        statement.bind(1, range.since_utc);
        statement.bind(2, range.until_utc);
    }
    std::int64_t last_start = std::numeric_limits<std::int64_t>::min();
    while (statement.step()) {
        // Each value read once, and those of a play that is not shown not at all unless it is
        // counted.
        const bool has_file = !statement.is_null(4);
        const std::int64_t id = statement.integer(has_file ? 4 : 3);
        const known_track& track = tracks.of(has_file, id);
        if (!track.shown && !left_out) continue;
        const auto started = start_in_range(statement);
        std::optional<double> seconds;
        if (left_out) {
            seconds = seconds_in_range(statement);
            if (!count_in(*left_out, started, seconds.has_value(), last_start) || !track.shown)
                continue;
        } else {
            if (!started) continue;
            seconds = seconds_in_range(statement);
            if (!seconds) continue;
        }
        play played{*started, *seconds, statement.integer(2) != 0, has_file,
                    id,       &track,   statement.integer(5)};
        if (with_source && statement.type(6) == SQLITE_TEXT) played.source = statement.text_view(6);
        if constexpr (std::is_same_v<decltype(each(played)), bool>) {
            if (!each(played)) {
                // A count is of every play.
                if (left_out) *left_out = out_of_range_of(database);
                return;
            }
        } else {
            each(played);
        }
    }
}

// Which group each value (a track or an artist, as a number) was last counted in, so
// that a value counts once in each group while the plays come one group after another.
class distinct_values {
  public:
    explicit distinct_values(std::size_t values) : group_of_(values, -1) {}

    // Whether `value` is new to `group`; none (-1) never is.
    bool first_in(int value, std::int64_t group) {
        if (value < 0) return false;
        std::int64_t& last = group_of_[static_cast<std::size_t>(value)];
        if (last == group) return false;
        last = group;
        return true;
    }

  private:
    std::vector<std::int64_t> group_of_;
};

// Adds a play to sums whose distinct tracks and artists `names` and `artists` count, as the
// group `group`.
void add_play(listening_sums& sums, const play& played, const known_track& track,
              distinct_values& names, distinct_values& artists, std::int64_t group) {
    ++sums.plays;
    sums.counted += played.counted;
    sums.seconds += played.seconds;
    sums.tracks += names.first_in(track.recording, group);
    sums.artists += artists.first_in(track.artist, group);
}

// How many different values `values` holds, -1 (none) left out.
std::int64_t distinct_count(std::vector<int>& values) {
    std::sort(values.begin(), values.end());
    const auto end = std::unique(values.begin(), values.end());
    return static_cast<std::int64_t>(
        std::count_if(values.begin(), end, [](int v) { return v >= 0; }));
}

// 0 for Monday to 6 for Sunday.
unsigned weekday_of(std::chrono::local_days day) {
    return std::chrono::weekday(day).iso_encoding() - 1;
}

// What a ranking groups by, for a track: its key, and a number to order numeric keys by.
struct group_key {
    std::optional<std::string> text;
    std::optional<std::int64_t> number;

    bool operator==(const group_key&) const = default;
};

group_key key_of(history_ranking ranking, const known_track& track, const history_tracks& tracks) {
    auto numeric = [](const std::optional<std::int64_t>& value) {
        return value ? group_key{std::to_string(*value), value} : group_key{};
    };
    switch (ranking) {
        case history_ranking::tracks:
            return {track.shown_name >= 0
                        ? std::optional<std::string>(tracks.name_text(track.shown_name))
                        : std::nullopt,
                    std::nullopt};
        case history_ranking::artists:
            return {track.artist_text, std::nullopt};
        case history_ranking::albums:
            return {track.album, std::nullopt};
        case history_ranking::codecs:
            return {track.codec, std::nullopt};
        case history_ranking::sample_rates:
            return numeric(track.sample_rate);
        case history_ranking::bit_depths:
            return numeric(track.bits_per_sample);
    }
    return {};
}

// Groups without a key first, then numbers by value, then texts in byte order, as SQLite orders
// them.
bool key_before(const group_key& a, const group_key& b) {
    if (!a.text || !b.text) return !a.text && b.text;
    if (a.number && b.number) return *a.number < *b.number;
    return *a.text < *b.text;
}

struct ranked_sums {
    group_key key;
    listening_sums sums;
    std::optional<std::string> title, artist;
    // The tracks and artists of its files, each as often as it has files of it.
    std::vector<int> names, artists;
};

}  // namespace

period_key period_holding(history_period period, std::chrono::local_days day) {
    using namespace std::chrono;
    const year_month_day date{sys_days(day.time_since_epoch())};
    switch (period) {
        case history_period::day:
            return {period, day};
        case history_period::week:
            return {period, day - days(weekday_of(day))};
        case history_period::month:
            return {period,
                    local_days(sys_days(date.year() / date.month() / 1).time_since_epoch())};
        case history_period::year:
            return {period, local_days(sys_days(date.year() / January / 1).time_since_epoch())};
    }
    return {period, day};
}

period_key period_after(const period_key& key) {
    using namespace std::chrono;
    const year_month_day date{sys_days(key.first.time_since_epoch())};
    switch (key.period) {
        case history_period::day:
            return {key.period, key.first + days(1)};
        case history_period::week:
            return {key.period, key.first + days(7)};
        case history_period::month:
            return {key.period,
                    local_days(sys_days(year_month_day(date.year() / date.month() / 1) + months(1))
                                   .time_since_epoch())};
        case history_period::year:
            return {
                key.period,
                local_days(sys_days((date.year() + years(1)) / January / 1).time_since_epoch())};
    }
    return key;
}

iso_week iso_week_of(const period_key& week) {
    using namespace std::chrono;
    const sys_days thursday = sys_days(week.first.time_since_epoch()) + days(3);
    const year year_of = year_month_day(thursday).year();
    const auto number = (thursday - sys_days(year_of / January / 1)).count() / 7 + 1;
    return {static_cast<int>(year_of), static_cast<unsigned>(number)};
}

namespace {

// The plays' sums per period when the plays come in time order, or, with `ordered` false, in the
// table's order, which is time order but for plays written late (an import of older ones): none
// then, at the first play earlier than the one before it.
std::optional<listening_by_period> periods_in_turn(const history_database& database,
                                                   history_period period,
                                                   const history_range& range,
                                                   const shown_zone& zone,
                                                   const history_tracks& tracks, bool ordered) {
    std::vector<period_sums> found;
    listening_sums total;
    distinct_values names(tracks.recording_count()), artists(tracks.artist_count()),
        all_names(tracks.recording_count()), all_artists(tracks.artist_count());
    bool in_turn = true;
    scan_plays(
        database, range, tracks,
        [&](const play& played) {
            const known_track& track = *played.track;
            const period_key key = period_holding(period, zone.at(played.started_utc).day);
            auto at = found.end();
            if (found.empty() || found.back().period < key) {
                at = found.insert(found.end(), {key, {}});
            } else if (found.back().period == key) {
                at = found.end() - 1;
            } else if (!ordered) {
                in_turn = false;
                return false;
            } else {
                // A clock put back over midnight comes back to the day before.
                at = std::lower_bound(
                    found.begin(), found.end(), key,
                    [](const period_sums& a, const period_key& b) { return a.period < b; });
                if (at == found.end() || !(at->period == key)) at = found.insert(at, {key, {}});
            }
            add_play(at->sums, played, track, names, artists, at - found.begin());
            add_play(total, played, track, all_names, all_artists, 0);
            return true;
        },
        ordered ? " ORDER BY started_utc, id" : "");
    if (!in_turn) return std::nullopt;
    listening_by_period result;
    if (!found.empty()) {
        auto next_found = found.begin();
        for (period_key key = found.front().period; key <= found.back().period;
             key = period_after(key)) {
            if (next_found != found.end() && next_found->period == key) {
                result.periods.push_back(*next_found++);
            } else {
                result.periods.push_back({key, {}});
            }
        }
    }
    result.total = total;
    return result;
}

listening_by_period periods_of(const history_database& database, history_period period,
                               const history_range& range, const shown_zone& zone) {
    const history_tracks tracks(database, range.filters);
    // The periods come one after another, so that each counts its distinct tracks and artists
    // as they come: first in the table's order, which is cheapest to read, else in time order.
    if (auto in_table_order = periods_in_turn(database, period, range, zone, tracks, false))
        return std::move(*in_table_order);
    return std::move(*periods_in_turn(database, period, range, zone, tracks, true));
}

// Whether the plays that `each` would be called with come in the order of their start times in
// the table's order, so that the table read backwards gives them newest first.
bool written_in_time_order(const history_database& database, const history_range& range,
                           const history_tracks& tracks) {
    bool in_order = true;
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    scan_plays(database, range, tracks, [&](const play& played) {
        in_order = played.started_utc >= last;
        last = played.started_utc;
        return in_order;
    });
    return in_order;
}

bool visits_of(const history_database& database, const history_range& range, std::int64_t limit,
               play_order order, const std::function<bool(const listed_play&)>& each,
               const visit_options& options) {
    const history_tracks tracks(database, range.filters);
    // Each file's texts once, for all its plays, by the file's number (the unknown one last),
    // which numbers it too: the same in every visit of the history, whatever its order, so that
    // a writer that visits the plays twice finds each file under one number.
    std::vector<std::unique_ptr<listed_track>> listed(tracks.count() + 1);
    auto listed_of = [&](const known_track& track) -> const listed_track& {
        const std::size_t number = std::min(track.number, tracks.count());
        auto& slot = listed[number];
        if (!slot)
            slot = std::make_unique<listed_track>(
                listed_track{number, track.name >= 0 ? tracks.name_text(track.name) : std::string(),
                             track.title, track.artist_text, track.album, track.codec,
                             track.length_seconds, track.recording_mbid});
        return *slot;
    };
    std::int64_t left = limit;
    auto visit = [&](const play& played) {
        const listed_track& track = listed_of(*played.track);
        return each({played.started_utc, played.seconds, played.counted, played.passed_over, &track,
                     played.source}) &&
               (limit == 0 || --left > 0);
    };
    // All of the plays newest first are read from the table backwards where they were written in
    // time order, as a diary is: cheaper than the index of start times, and the same order.
    if (order == play_order::any && limit == 0) {
        // The table in its own order: every play of it where the range is of all time.
        const bool counts = options.left_out && reads_whole_table(range, {});
        if (counts) *options.left_out = {};
        scan_plays(database, range, tracks, visit, {}, options.with_source,
                   counts ? options.left_out : nullptr);
        return counts;
    }
    if (limit == 0 && whole_time(range) &&
        (options.written_in_time_order || written_in_time_order(database, range, tracks))) {
        scan_plays(database, range, tracks, visit, last_written_first, options.with_source);
    } else {
        scan_plays(database, range, tracks, visit, " ORDER BY started_utc DESC, id DESC",
                   options.with_source);
    }
    return false;
}

plays_out_of_range out_of_range_of(const history_database& database) {
    plays_out_of_range left_out;
    sqlite_statement statement(database.handle(), "SELECT started_utc, played_seconds FROM plays");
    std::int64_t last_start = std::numeric_limits<std::int64_t>::min();
    while (statement.step())
        count_in(left_out, start_in_range(statement), seconds_in_range(statement).has_value(),
                 last_start);
    return left_out;
}

}  // namespace

listening_by_period listen_by_period(const history_database& database, history_period period,
                                     const history_range& range, const shown_zone& zone) {
    return answered([&] { return periods_of(database, period, range, zone); });
}

struct sums_key_hash {
    std::size_t operator()(const std::pair<bool, std::int64_t>& key) const noexcept {
        return std::hash<std::int64_t>()(key.second) ^ static_cast<std::size_t>(key.first);
    }
};

struct listening_by_track::per_track {
    history_tracks tracks;
    // The groups' sums are those of their files, and of tracks' plays of no file: by whether
    // it is a file, and its id.
    std::unordered_map<std::pair<bool, std::int64_t>, listening_sums, sums_key_hash> by_id;
    double total_seconds = 0;
    // Monday 0:00 to Sunday 23:00, where asked for.
    std::array<hour_sums, 7 * 24> hours{};
};

listening_by_track::listening_by_track(const history_database& database, const history_range& range,
                                       const shown_zone* hours_in)
    : sums_(answered([&] {
          auto read = std::make_unique<per_track>(
              per_track{history_tracks(database, range.filters), {}, 0.0, {}});
          for (int i = 0; i < 7 * 24; ++i)
              read->hours[static_cast<std::size_t>(i)] = {i / 24, i % 24, 0, 0};
          scan_plays(database, range, read->tracks, [&](const play& played) {
              listening_sums& track = read->by_id[{played.has_file, played.file_or_track}];
              ++track.plays;
              track.counted += played.counted;
              track.seconds += played.seconds;
              read->total_seconds += played.seconds;
              if (!hours_in) return;
              const civil_time time = hours_in->at(played.started_utc);
              hour_sums& cell = read->hours[weekday_of(time.day) * 24 +
                                            static_cast<unsigned>(time.second_of_day / 3600)];
              ++cell.plays;
              cell.seconds += played.seconds;
          });
          return read;
      })) {}

std::vector<hour_sums> listening_by_track::by_hour() const {
    std::vector<hour_sums> result;
    for (const auto& cell : sums_->hours)
        if (cell.plays > 0) result.push_back(cell);
    return result;
}

listening_by_track::listening_by_track(listening_by_track&&) noexcept = default;
listening_by_track::~listening_by_track() = default;

ranked_listening rank_listening(const history_database& database, history_ranking ranking,
                                const history_range& range, std::int64_t limit) {
    return listening_by_track(database, range).ranked(ranking, limit);
}

ranked_listening listening_by_track::ranked(history_ranking ranking, std::int64_t limit) const {
    const history_tracks& tracks = sums_->tracks;
    const auto& by_id = sums_->by_id;
    ranked_listening result;
    result.total_seconds = sums_->total_seconds;
    std::vector<ranked_sums> groups;
    // A group is its key, and for albums whose album it is too (its album artist, else its
    // artist): two artists' albums of one name are two albums, a compilation of many artists one.
    // A track is one group whatever its paths.
    std::map<std::tuple<int, bool, std::string, std::optional<std::string>>, std::size_t> group_of;
    const bool albums = ranking == history_ranking::albums;
    for (const auto& [id, sums] : by_id) {
        const known_track& track = tracks.of(id.first, id.second);
        const group_key key = key_of(ranking, track, tracks);
        const auto [slot, added] = group_of.try_emplace(
            {ranking == history_ranking::tracks ? track.recording : -1, key.text.has_value(),
             key.text.value_or(""), albums ? track.album_owner : std::nullopt},
            groups.size());
        if (added)
            groups.push_back({key, {}, {}, albums ? track.album_owner : std::nullopt, {}, {}});
        ranked_sums& group = groups[slot->second];
        group.sums.plays += sums.plays;
        group.sums.counted += sums.counted;
        group.sums.seconds += sums.seconds;
        group.names.push_back(track.recording);
        group.artists.push_back(track.artist);
        if (track.title && (!group.title || *track.title > *group.title)) group.title = track.title;
        if (ranking == history_ranking::tracks && track.artist_text &&
            (!group.artist || *track.artist_text > *group.artist))
            group.artist = track.artist_text;
    }
    std::sort(groups.begin(), groups.end(), [](const ranked_sums& a, const ranked_sums& b) {
        if (a.sums.plays != b.sums.plays) return a.sums.plays > b.sums.plays;
        if (a.sums.seconds != b.sums.seconds) return a.sums.seconds > b.sums.seconds;
        if (key_before(a.key, b.key) || key_before(b.key, a.key)) return key_before(a.key, b.key);
        return a.artist < b.artist;
    });
    if (static_cast<std::int64_t>(groups.size()) > limit)
        groups.resize(static_cast<std::size_t>(limit));
    for (auto& group : groups) {
        group.sums.tracks = distinct_count(group.names);
        group.sums.artists = distinct_count(group.artists);
        const bool shows_title = ranking == history_ranking::tracks;
        const bool shows_artist = shows_title || ranking == history_ranking::albums;
        result.groups.push_back({group.key.text, shows_title ? group.title : std::nullopt,
                                 shows_artist ? group.artist : std::nullopt, group.sums});
    }
    return result;
}

bool covers_all_time(const history_range& range) { return whole_time(range); }

bool visit_plays(const history_database& database, const history_range& range, std::int64_t limit,
                 play_order order, const std::function<bool(const listed_play&)>& each,
                 const visit_options& options) {
    return answered([&] { return visits_of(database, range, limit, order, each, options); });
}

history_snapshot::history_snapshot(const history_database& database) : database_(database) {
    answered([&] { execute_sql(database_.handle(), "BEGIN"); });
}

history_snapshot::~history_snapshot() {
    // A reading ends whatever happened to it: nothing was written to keep or lose.
    sqlite3_exec(database_.handle(), "COMMIT", nullptr, nullptr, nullptr);
}

std::vector<hour_sums> listen_by_hour(const history_database& database, const history_range& range,
                                      const shown_zone& zone) {
    return listening_by_track(database, range, &zone).by_hour();
}

plays_out_of_range count_out_of_range(const history_database& database) {
    return answered([&] { return out_of_range_of(database); });
}

}  // namespace tallyscope::standin
