#pragma once
// What the listening history answers: listening per period, plays ranked by what they have in
// common, and listening by weekday and hour. Times are UTC; a play belongs to the moment it
// started.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "history_database.h"

namespace tallyscope::standin {

// Plays that started at or after `since_utc` and before `until_utc`.
struct history_range {
    std::int64_t since_utc = std::numeric_limits<std::int64_t>::min();
    std::int64_t until_utc = std::numeric_limits<std::int64_t>::max();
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

struct period_sums {
    // YYYY-MM-DD, the Monday of a week, YYYY-MM or YYYY.
    std::string period;
    listening_sums sums;
};

struct listening_by_period {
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
    // 0 for Monday to 6 for Sunday; 0 to 23.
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
};

// Each query throws history_error when the database cannot answer.
listening_by_period listen_by_period(const history_database& database, history_period period,
                                     const history_range& range);
// The first `limit` groups, most plays first, then most time, then by key.
ranked_listening rank_listening(const history_database& database, history_ranking ranking,
                                const history_range& range, std::int64_t limit);
// Only the hours that hold plays.
std::vector<hour_sums> listen_by_hour(const history_database& database, const history_range& range);
// In the whole history, whatever the range.
plays_out_of_range count_out_of_range(const history_database& database);

}  // namespace tallyscope::standin
