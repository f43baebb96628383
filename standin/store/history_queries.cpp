#include "history_queries.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "history_failure.h"
#include "sqlite_statement.h"
#include "unicode_text.h"

namespace tallyscope::standin {

namespace {

// A track of the history with what the queries group by, each text as a small number: the
// same number for the same text.
struct known_track {
    int name = -1;    // its path or name
    int artist = -1;  // -1 for none
    std::optional<std::string> title, artist_text, album, codec;
    std::optional<std::int64_t> sample_rate, bits_per_sample;
    std::optional<double> length_seconds;
    // Whether its plays pass the filters.
    bool shown = true;
};

bool passes(const std::optional<std::string>& text, const std::optional<std::string>& filter) {
    return !filter || (text && holds_folded(*text, *filter));
}

class history_tracks {
  public:
    history_tracks(const history_database& database, const history_filters& filters) {
        sqlite_statement statement(database.handle(),
                                   "SELECT id, track, title, artist, album, codec, sample_rate, "
                                   "bits_per_sample, length_seconds FROM tracks");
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
            if (!statement.is_null(8)) track.length_seconds = statement.real(8);
            track.shown = passes(track.artist_text, filters.artist) &&
                          passes(track.album, filters.album) &&
                          passes(track.title ? track.title : text(1), filters.title);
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

// The plays of the range ?1 to ?2 that are in range.
std::string plays_sql() {
    return "SELECT started_utc, played_seconds, counted, track_id FROM plays "
           "WHERE started_utc >= ?1 AND started_utc < ?2 AND " +
           plays_in_range();
}

// Calls `each` with every play of the range whose track passes its filters, in the order of
// `sql` (plays_sql and an order); stops where `each` returns false.
template <class Each>
void scan_plays(const history_database& database, const history_range& range,
                const history_tracks& tracks, Each each, const std::string& sql = plays_sql()) {
    sqlite_statement statement(database.handle(), sql);
    statement.bind(1, range.since_utc);
    statement.bind(2, range.until_utc);
    while (statement.step()) {
        const play played{statement.integer(0), statement.real(1), statement.integer(2) != 0,
                          statement.integer(3)};
        if (!tracks[played.track_id].shown) continue;
        if constexpr (std::is_same_v<decltype(each(played)), bool>) {
            if (!each(played)) return;
        } else {
            each(played);
        }
    }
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

listening_by_period periods_of(const history_database& database, history_period period,
                               const history_range& range, const shown_zone& zone) {
    const history_tracks tracks(database, range.filters);
    std::map<period_key, sums_with_sets> periods;
    sums_with_sets total;
    // Plays come mostly in the order they were written, so the last period is asked for again.
    period_key last_key;
    sums_with_sets* last = nullptr;
    scan_plays(database, range, tracks, [&](const play& played) {
        const known_track& track = tracks[played.track_id];
        const period_key key = period_holding(period, zone.at(played.started_utc).day);
        if (!last || key != last_key) {
            last = &periods[key];
            last_key = key;
        }
        last->add(played, track);
        total.add(played, track);
    });
    listening_by_period result;
    if (!periods.empty()) {
        const period_key end = periods.rbegin()->first;
        for (period_key key = periods.begin()->first; key <= end; key = period_after(key)) {
            const auto found = periods.find(key);
            result.periods.push_back(
                {key, found == periods.end() ? listening_sums{} : found->second.finished()});
        }
    }
    result.total = total.finished();
    return result;
}

ranked_listening ranking_of(const history_database& database, history_ranking ranking,
                            const history_range& range, std::int64_t limit) {
    const history_tracks tracks(database, range.filters);
    // First by track id, then the groups: a group's sums are those of its tracks.
    std::unordered_map<std::int64_t, sums_with_sets> by_id;
    ranked_listening result;
    scan_plays(database, range, tracks, [&](const play& played) {
        by_id[played.track_id].add(played, tracks[played.track_id]);
        result.total_seconds += played.seconds;
    });
    std::vector<ranked_sums> groups;
    // A group is its key, and for albums the album's artist too: two artists' albums of one name
    // are two albums.
    std::map<std::tuple<bool, std::string, std::optional<std::string>>, std::size_t> group_of;
    const bool albums = ranking == history_ranking::albums;
    for (const auto& [id, sums] : by_id) {
        const known_track& track = tracks[id];
        const group_key key = key_of(ranking, track, tracks);
        const auto [slot, added] =
            group_of.try_emplace({key.text.has_value(), key.text.value_or(""),
                                  albums ? track.artist_text : std::nullopt},
                                 groups.size());
        if (added) groups.push_back({key, {}, {}, albums ? track.artist_text : std::nullopt});
        ranked_sums& group = groups[slot->second];
        group.sums.sums.plays += sums.sums.plays;
        group.sums.sums.counted += sums.sums.counted;
        group.sums.sums.seconds += sums.sums.seconds;
        group.sums.tracks.insert(sums.tracks.begin(), sums.tracks.end());
        group.sums.artists.insert(sums.artists.begin(), sums.artists.end());
        if (track.title && (!group.title || *track.title > *group.title)) group.title = track.title;
        if (ranking == history_ranking::tracks && track.artist_text &&
            (!group.artist || *track.artist_text > *group.artist))
            group.artist = track.artist_text;
    }
    std::sort(groups.begin(), groups.end(), [](const ranked_sums& a, const ranked_sums& b) {
        if (a.sums.sums.plays != b.sums.sums.plays) return a.sums.sums.plays > b.sums.sums.plays;
        if (a.sums.sums.seconds != b.sums.sums.seconds)
            return a.sums.sums.seconds > b.sums.sums.seconds;
        if (key_before(a.key, b.key) || key_before(b.key, a.key)) return key_before(a.key, b.key);
        return a.artist < b.artist;
    });
    if (static_cast<std::int64_t>(groups.size()) > limit)
        groups.resize(static_cast<std::size_t>(limit));
    for (const auto& group : groups) {
        const bool shows_title = ranking == history_ranking::tracks;
        const bool shows_artist = shows_title || ranking == history_ranking::albums;
        result.groups.push_back({group.key.text, shows_title ? group.title : std::nullopt,
                                 shows_artist ? group.artist : std::nullopt,
                                 group.sums.finished()});
    }
    return result;
}

void visits_of(const history_database& database, const history_range& range,
               const std::function<bool(const listed_play&)>& each) {
    const history_tracks tracks(database, range.filters);
    const std::string newest_first = plays_sql() + " ORDER BY started_utc DESC, id DESC";
    scan_plays(
        database, range, tracks,
        [&](const play& played) {
            const known_track& track = tracks[played.track_id];
            return each({played.started_utc, played.seconds, played.counted,
                         track.name >= 0 ? tracks.name_text(track.name) : std::string(),
                         track.title, track.artist_text, track.album, track.codec,
                         track.length_seconds});
        },
        newest_first);
}

std::vector<listed_play> plays_of(const history_database& database, const history_range& range,
                                  std::int64_t limit) {
    std::vector<listed_play> listed;
    visits_of(database, range, [&](const listed_play& play) {
        listed.push_back(play);
        return limit == 0 || static_cast<std::int64_t>(listed.size()) < limit;
    });
    return listed;
}

std::vector<hour_sums> hours_of(const history_database& database, const history_range& range,
                                const shown_zone& zone) {
    const history_tracks tracks(database, range.filters);
    std::array<hour_sums, 7 * 24> cells{};
    for (int i = 0; i < 7 * 24; ++i) cells[static_cast<std::size_t>(i)] = {i / 24, i % 24, 0, 0};
    scan_plays(database, range, tracks, [&](const play& played) {
        const civil_time time = zone.at(played.started_utc);
        const auto hour = static_cast<unsigned>(time.second_of_day / 3600);
        hour_sums& cell = cells[weekday_of(time.day) * 24 + hour];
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
                                     const history_range& range, const shown_zone& zone) {
    return answered([&] { return periods_of(database, period, range, zone); });
}

ranked_listening rank_listening(const history_database& database, history_ranking ranking,
                                const history_range& range, std::int64_t limit) {
    return answered([&] { return ranking_of(database, ranking, range, limit); });
}

std::vector<listed_play> list_plays(const history_database& database, const history_range& range,
                                    std::int64_t limit) {
    return answered([&] { return plays_of(database, range, limit); });
}

void visit_plays(const history_database& database, const history_range& range,
                 const std::function<bool(const listed_play&)>& each) {
    answered([&] { visits_of(database, range, each); });
}

std::vector<hour_sums> listen_by_hour(const history_database& database, const history_range& range,
                                      const shown_zone& zone) {
    return answered([&] { return hours_of(database, range, zone); });
}

plays_out_of_range count_out_of_range(const history_database& database) {
    return answered([&] { return out_of_range_of(database); });
}

}  // namespace tallyscope::standin
