#pragma once
// What the listening history answers: listening per period, plays ranked by what they have in
// common, and listening by weekday and hour. Times are stored in UTC and grouped by the civil
// days of the zone they are shown in; a play belongs to the moment it started.

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history_database.h"
#include "shown_zone.h"

namespace tallyscope::standin {

// Texts that a play's track must hold, each normalized and case folded (folded_text): in its
// artist, its album, its title (its name where it has none). Those given must all match.
struct history_filters {
    std::optional<std::string> artist, album, title;

    bool any() const { return artist || album || title; }
};

// Plays that started at or after `since_utc` and before `until_utc`, of tracks that pass the
// filters.
struct history_range {
    std::int64_t since_utc = std::numeric_limits<std::int64_t>::min();
    std::int64_t until_utc = std::numeric_limits<std::int64_t>::max();
    history_filters filters;
};

// How much listening a group of plays holds.
struct listening_sums {
    std::int64_t plays = 0;
    // Plays that counted as played.
    std::int64_t counted = 0;
    double seconds = 0;
    // Distinct tracks and artists.
    std::int64_t tracks = 0;
    std::int64_t artists = 0;
};

enum class history_period { day, week, month, year };

// A day, an ISO week (Monday to Sunday), a month or a year of the shown zone's calendar, known
// by its first day.
struct period_key {
    history_period period = history_period::day;
    std::chrono::local_days first;

    auto operator<=>(const period_key&) const = default;
};

// The period of `period`'s kind that holds `day`, and the one after `key`.
period_key period_holding(history_period period, std::chrono::local_days day);
period_key period_after(const period_key& key);

// The ISO week that a week is: its year (that of its Thursday) and its number, 1 to 53.
struct iso_week {
    int year;
    unsigned number;
};
iso_week iso_week_of(const period_key& week);

struct period_sums {
    period_key period;
    listening_sums sums;
};

struct listening_by_period {
    // Every period from the first that holds plays to the last, in order, those without plays
    // among them.
    std::vector<period_sums> periods;
    listening_sums total;
};

enum class history_ranking { tracks, artists, albums, codecs, sample_rates, bit_depths };

struct ranked_group {
    // What the plays have in common (the track, the artist, ...); none for plays without it.
    std::optional<std::string> key;
    // For tracks: the title and the artist; for albums: the artist.
    std::optional<std::string> title, artist;
    listening_sums sums;
};

struct ranked_listening {
    std::vector<ranked_group> groups;
    // Seconds played in the whole range, of which each group has its share.
    double total_seconds = 0;
};

struct hour_sums {
    // 0 for Monday to 6 for Sunday; 0 to 23, as the shown zone's clock reads.
    int weekday, hour;
    std::int64_t plays;
    double seconds;
};

// Plays that no program of ours writes (start times the host's clock cannot show, seconds played
// below none or beyond that clock's span, values of another type): every query leaves them out.
struct plays_out_of_range {
    std::int64_t plays = 0;
    // Of those, the plays whose start time is out of range, and those whose seconds played are.
    std::int64_t start_times = 0;
    std::int64_t seconds_played = 0;
    // Whether the plays in range were written in the order of their start times, as a diary is
    // (an import of older plays is not), which makes a list of all of them cheaper to read.
    bool written_in_time_order = true;
};

// A file (or a track's plays of no file) as the list of plays shows it: one object for all its
// plays, numbered from 0 among the history's files, the same number in every visit.
struct listed_track {
    std::size_t number = 0;
    // The track's path or name (empty for plays of no file), and its fields.
    std::string track;
    std::optional<std::string> title, artist, album, codec;
    std::optional<double> length_seconds;
    // Its track's MusicBrainz recording id.
    std::optional<std::string> recording_mbid;
};

// One play as the list of plays shows it; its track lives as long as the visit.
struct listed_play {
    std::int64_t started_utc;
    double seconds;
    bool counted;
    // Tracks a followed player passed over while it played, merged into it.
    std::int64_t passed_over;
    const listed_track* track;
    // Where a play that was not played here came from, the kind of file it was imported from;
    // empty for a play of this program. Like its track, it lives as long as the visit.
    std::string_view source;
};

// The order visit_plays calls with plays in: newest first (the last written first among those of
// one second), or any order, which is cheapest to read.
enum class play_order { newest_first, any };

// Each query throws history_error when the database cannot answer.
listening_by_period listen_by_period(const history_database& database, history_period period,
                                     const history_range& range, const shown_zone& zone);
// The plays of a range summed per track, read once: every ranking of the range is made of them;
// and, where a zone is given, by hour of the week in that zone.
class listening_by_track {
  public:
    listening_by_track(const history_database& database, const history_range& range,
                       const shown_zone* hours_in = nullptr);
    listening_by_track(listening_by_track&&) noexcept;
    ~listening_by_track();

    // The first `limit` groups, most plays first, then most time, then by key.
    ranked_listening ranked(history_ranking ranking, std::int64_t limit) const;
    // Only the hours that hold plays; none unless a zone was given.
    std::vector<hour_sums> by_hour() const;

  private:
    struct per_track;
    std::unique_ptr<per_track> sums_;
};
// One ranking, for which the plays are read alone.
ranked_listening rank_listening(const history_database& database, history_ranking ranking,
                                const history_range& range, std::int64_t limit);

// Whether the range holds every start time a play can have (a visit of it in any order reads
// every play of the table, and can count those out of range).
bool covers_all_time(const history_range& range);

// What a visit of the plays knows and does besides them.
struct visit_options {
    // Where count_out_of_range() found the plays written in time order, this says so; else the
    // visit finds out itself.
    bool written_in_time_order = false;
    // Where given, a visit in any order of every play of all time counts those out of range into
    // it in the same reading, as count_out_of_range() does.
    plays_out_of_range* left_out = nullptr;
    // Whether the plays' sources are read (listed_play::source is empty where not).
    bool with_source = true;
};

// Calls `each` with the plays of the range in `order`, one at a time, while it returns true; at
// most `limit` of them (the first ones in that order), all of them when `limit` is 0. Returns
// whether it counted the plays out of range into `options.left_out`.
bool visit_plays(const history_database& database, const history_range& range, std::int64_t limit,
                 play_order order, const std::function<bool(const listed_play&)>& each,
                 const visit_options& options = {});
// Holds one reading of the history while it lives, so that queries made one after another (the
// two readings of a text table) see the same plays although another program writes meanwhile.
class history_snapshot {
  public:
    explicit history_snapshot(const history_database& database);
    history_snapshot(const history_snapshot&) = delete;
    history_snapshot& operator=(const history_snapshot&) = delete;
    ~history_snapshot();

  private:
    const history_database& database_;
};
// Only the hours that hold plays.
std::vector<hour_sums> listen_by_hour(const history_database& database, const history_range& range,
                                      const shown_zone& zone);
// In the whole history, whatever the range.
plays_out_of_range count_out_of_range(const history_database& database);

}  // namespace tallyscope::standin
