#include "history_queries.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "history_failure.h"
#include "sqlite_statement.h"

namespace tallyscope::standin {

namespace {

// A track of the history with what the queries group by, each text as a small number: the
// same number for the same text.
struct known_track {
    int name = -1;    // its path or name
    int artist = -1;  // -1 for none
    std::optional<std::string> title, artist_text, album, codec;
    std::optional<std::int64_t> sample_rate, bits_per_sample;
};

class history_tracks {
  public:
    explicit history_tracks(const history_database& database) {
        sqlite_statement statement(database.handle(),
                                   "SELECT id, track, title, artist, album, codec, sample_rate, "
                                   "bits_per_sample FROM tracks");
        while (statement.step()) {
            // Any number another program may have written is an id: none sizes anything.
            known_track& track = tracks_[statement.integer(0)];
            track.name = number_of(names_, statement.text(1));
            auto text = [&](int column) -> std::optional<std::string> {
                if (statement.is_null(column)) return std::nullopt;
                return statement.text(column);
            };
            auto number = [&](int column) -> std::optional<std::int64_t> {
                if (statement.is_null(column)) return std::nullopt;
                return statement.integer(column);
            };
            track.title = text(2);
            track.artist_text = text(3);
            track.artist = track.artist_text ? number_of(artists_, *track.artist_text) : -1;
            track.album = text(4);
            track.codec = text(5);
            track.sample_rate = number(6);
            track.bits_per_sample = number(7);
        }
        name_texts_.resize(names_.size());
        for (const auto& [text, number] : names_)
            name_texts_[static_cast<std::size_t>(number)] = text;
    }

    const known_track& operator[](std::int64_t id) const {
        static const known_track unknown;
        const auto found = tracks_.find(id);
        return found != tracks_.end() ? found->second : unknown;
    }
    const std::string& name_text(int name) const {
        return name_texts_[static_cast<std::size_t>(name)];
    }

  private:
    static int number_of(std::unordered_map<std::string, int>& numbers, const std::string& text) {
        return numbers.try_emplace(text, static_cast<int>(numbers.size())).first->second;
    }

    std::unordered_map<std::int64_t, known_track> tracks_;
    std::unordered_map<std::string, int> names_, artists_;
    std::vector<std::string> name_texts_;
};

struct play {
    std::int64_t started_utc;
    double seconds;
    bool counted;
    std::int64_t track_id;
};

// The plays a program of ours can have written: start times that the host's clock can show
// (1601-01-01T00:00:00Z to 9999-12-31T23:59:59Z), and seconds played from none to the whole span
// of that clock. Every query leaves out the others; a value of another type, or none, is out of
// range too.
constexpr std::int64_t earliest_start_utc = -11644473600;
constexpr std::int64_t latest_start_utc = 253402300799;
constexpr std::int64_t longest_play_seconds = latest_start_utc - earliest_start_utc;

std::string started_in_range() {
    return "coalesce(typeof(started_utc) = 'integer' AND started_utc BETWEEN " +
           std::to_string(earliest_start_utc) + " AND " + std::to_string(latest_start_utc) + ", 0)";
}
std::string played_in_range() {
    return "coalesce(typeof(played_seconds) IN ('integer', 'real') AND played_seconds BETWEEN 0 "
           "AND " +
           std::to_string(longest_play_seconds) + ", 0)";
}
std::string plays_in_range() { return started_in_range() + " AND " + played_in_range(); }

// Calls `each` with every play of the range, in no particular order.
template <class Each>
void scan_plays(const history_database& database, const history_range& range, Each each) {
    sqlite_statement statement(database.handle(),
                               "SELECT started_utc, played_seconds, counted, track_id FROM plays "
                               "WHERE started_utc >= ?1 AND started_utc < ?2 AND " +
                                   plays_in_range());
    statement.bind(1, range.since_utc);
    statement.bind(2, range.until_utc);
    while (statement.step())
        each(play{statement.integer(0), statement.real(1), statement.integer(2) != 0,
                  statement.integer(3)});
}

// Sums of plays with the distinct tracks and artists among them.
struct sums_with_sets {
    listening_sums sums;
    std::unordered_set<int> tracks, artists;

    void add(const play& played, const known_track& track) {
        ++sums.plays;
        sums.counted += played.counted;
        sums.seconds += played.seconds;
        if (track.name >= 0) tracks.insert(track.name);
        if (track.artist >= 0) artists.insert(track.artist);
    }
    listening_sums finished() const {
        listening_sums result = sums;
        result.tracks = static_cast<std::int64_t>(tracks.size());
        result.artists = static_cast<std::int64_t>(artists.size());
        return result;
    }
};

constexpr std::int64_t day_seconds = 86400;

std::int64_t floor_divide(std::int64_t value, std::int64_t by) {
    return value / by - (value % by < 0 ? 1 : 0);
}

// The period's key: its first day, in days since 1970-01-01, which orders the periods.
std::int64_t period_start(history_period period, std::int64_t utc) {
    using namespace std::chrono;
    const std::int64_t day = floor_divide(utc, day_seconds);
    switch (period) {
        case history_period::day:
            return day;
        case history_period::week:
            // 1970-01-01 was a Thursday; weeks start on Monday.
            return day - (day + 3 - 7 * floor_divide(day + 3, 7));
        case history_period::month:
        case history_period::year: {
            const year_month_day date{sys_days(days(day))};
            const auto first = period == history_period::month ? date.year() / date.month() / 1
                                                               : date.year() / January / 1;
            return sys_days(first).time_since_epoch().count();
        }
    }
    return day;
}

std::string period_text(history_period period, std::int64_t start) {
    using namespace std::chrono;
    const year_month_day date{sys_days(days(start))};
    char text[32];
    const int year = static_cast<int>(date.year());
    const unsigned month = static_cast<unsigned>(date.month()),
                   day = static_cast<unsigned>(date.day());
    if (period == history_period::year) {
        std::snprintf(text, sizeof text, "%04d", year);
    } else if (period == history_period::month) {
        std::snprintf(text, sizeof text, "%04d-%02u", year, month);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
    }
    return text;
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
            return {track.name >= 0 ? std::optional<std::string>(tracks.name_text(track.name))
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
    sums_with_sets sums;
    std::optional<std::string> title, artist;
    // For albums: whether all its plays have the one artist.
    bool one_artist = true;
    bool first = true;
};

}  // namespace

namespace {

listening_by_period periods_of(const history_database& database, history_period period,
                               const history_range& range) {
    const history_tracks tracks(database);
    std::map<std::int64_t, sums_with_sets> periods;
    sums_with_sets total;
    // Plays come mostly in the order they were written, so the last period is asked for again.
    std::int64_t last_start = 0;
    sums_with_sets* last = nullptr;
    scan_plays(database, range, [&](const play& played) {
        const known_track& track = tracks[played.track_id];
        const std::int64_t start = period_start(period, played.started_utc);
        if (!last || start != last_start) {
            last = &periods[start];
            last_start = start;
        }
        last->add(played, track);
        total.add(played, track);
    });
    listening_by_period result;
    for (const auto& [start, sums] : periods)
        result.periods.push_back({period_text(period, start), sums.finished()});
    result.total = total.finished();
    return result;
}

ranked_listening ranking_of(const history_database& database, history_ranking ranking,
                            const history_range& range, std::int64_t limit) {
    const history_tracks tracks(database);
    // First by track id, then the groups: a group's sums are those of its tracks.
    std::unordered_map<std::int64_t, sums_with_sets> by_id;
    ranked_listening result;
    scan_plays(database, range, [&](const play& played) {
        by_id[played.track_id].add(played, tracks[played.track_id]);
        result.total_seconds += played.seconds;
    });
    std::vector<ranked_sums> groups;
    std::map<std::pair<bool, std::string>, std::size_t> group_of;
    for (const auto& [id, sums] : by_id) {
        const known_track& track = tracks[id];
        const group_key key = key_of(ranking, track, tracks);
        const auto [slot, added] =
            group_of.try_emplace({key.text.has_value(), key.text.value_or("")}, groups.size());
        if (added) groups.push_back({key, {}, {}, {}, true, true});
        ranked_sums& group = groups[slot->second];
        group.sums.sums.plays += sums.sums.plays;
        group.sums.sums.counted += sums.sums.counted;
        group.sums.sums.seconds += sums.sums.seconds;
        group.sums.tracks.insert(sums.tracks.begin(), sums.tracks.end());
        group.sums.artists.insert(sums.artists.begin(), sums.artists.end());
        if (track.title && (!group.title || *track.title > *group.title)) group.title = track.title;
        if (ranking == history_ranking::tracks) {
            if (track.artist_text && (!group.artist || *track.artist_text > *group.artist))
                group.artist = track.artist_text;
        } else if (ranking == history_ranking::albums) {
            if (!track.artist_text || (!group.first && group.artist != track.artist_text))
                group.one_artist = false;
            group.artist = track.artist_text;
        }
        group.first = false;
    }
    std::sort(groups.begin(), groups.end(), [](const ranked_sums& a, const ranked_sums& b) {
        if (a.sums.sums.plays != b.sums.sums.plays) return a.sums.sums.plays > b.sums.sums.plays;
        if (a.sums.sums.seconds != b.sums.sums.seconds)
            return a.sums.sums.seconds > b.sums.sums.seconds;
        return key_before(a.key, b.key);
    });
    if (static_cast<std::int64_t>(groups.size()) > limit)
        groups.resize(static_cast<std::size_t>(limit));
    for (const auto& group : groups) {
        const bool shows_title = ranking == history_ranking::tracks;
        const bool shows_artist = shows_title || ranking == history_ranking::albums;
        std::optional<std::string> artist;
        if (shows_artist && (shows_title || group.one_artist)) artist = group.artist;
        result.groups.push_back({group.key.text, shows_title ? group.title : std::nullopt, artist,
                                 group.sums.finished()});
    }
    return result;
}

std::vector<hour_sums> hours_of(const history_database& database, const history_range& range) {
    std::array<hour_sums, 7 * 24> cells{};
    for (int i = 0; i < 7 * 24; ++i) cells[static_cast<std::size_t>(i)] = {i / 24, i % 24, 0, 0};
    scan_plays(database, range, [&](const play& played) {
        const std::int64_t day = floor_divide(played.started_utc, day_seconds);
        const auto weekday = static_cast<int>(day + 3 - 7 * floor_divide(day + 3, 7));
        const auto hour = static_cast<int>((played.started_utc - day * day_seconds) / 3600);
        hour_sums& cell = cells[static_cast<std::size_t>(weekday * 24 + hour)];
        ++cell.plays;
        cell.seconds += played.seconds;
    });
    std::vector<hour_sums> result;
    for (const auto& cell : cells)
        if (cell.plays > 0) result.push_back(cell);
    return result;
}

plays_out_of_range out_of_range_of(const history_database& database) {
    sqlite_statement statement(
        database.handle(), "SELECT count(*), total(NOT " + started_in_range() + "), total(NOT " +
                               played_in_range() + ") FROM plays WHERE NOT (" + plays_in_range() +
                               ")");
    if (!statement.step()) return {};
    return {statement.integer(0), statement.integer(1), statement.integer(2)};
}

}  // namespace

listening_by_period listen_by_period(const history_database& database, history_period period,
                                     const history_range& range) {
    return answered([&] { return periods_of(database, period, range); });
}

ranked_listening rank_listening(const history_database& database, history_ranking ranking,
                                const history_range& range, std::int64_t limit) {
    return answered([&] { return ranking_of(database, ranking, range, limit); });
}

std::vector<hour_sums> listen_by_hour(const history_database& database,
                                      const history_range& range) {
    return answered([&] { return hours_of(database, range); });
}

plays_out_of_range count_out_of_range(const history_database& database) {
    return answered([&] { return out_of_range_of(database); });
}

}  // namespace tallyscope::standin
