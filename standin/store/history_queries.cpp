#include "history_queries.h"

#include <array>
#include <string_view>

#include "sqlite_statement.h"

namespace tallyscope::standin {

namespace {

constexpr std::string_view in_range = " FROM plays WHERE started_utc >= ?1 AND started_utc < ?2";
constexpr std::string_view sums_columns =
    "COUNT(*), SUM(counted), TOTAL(played_seconds), COUNT(DISTINCT track), COUNT(DISTINCT artist)";

// The key of each period, as SQLite's date functions give it.
constexpr std::array<std::string_view, 4> period_keys = {
    "date(started_utc, 'unixepoch')",
    "date(started_utc, 'unixepoch', 'weekday 0', '-6 days')",
    "strftime('%Y-%m', started_utc, 'unixepoch')",
    "strftime('%Y', started_utc, 'unixepoch')",
};

struct ranking_row {
    std::string_view key;
    // What else is shown beside the key: the title and the artist, as columns 1 and 2.
    std::string_view title, artist;
};
constexpr std::array<ranking_row, 6> ranking_rows = {{
    {"track", "MAX(title)", "MAX(artist)"},
    {"artist", "NULL", "NULL"},
    // An album's artist is the one that all its plays have, if they have one.
    {"album", "NULL",
     "CASE WHEN COUNT(artist) = COUNT(*) AND MIN(artist) = MAX(artist) THEN MAX(artist) END"},
    {"codec", "NULL", "NULL"},
    {"sample_rate", "NULL", "NULL"},
    {"bits_per_sample", "NULL", "NULL"},
}};

// 400 Gregorian years are whole weeks; added to a time, they make every time the host's clock
// can show positive, so that division finds its day and hour without changing its weekday.
constexpr std::string_view positive_time = "(started_utc + 146097 * 86400)";

std::optional<std::string> optional_text(const sqlite_statement& statement, int column) {
    if (statement.is_null(column)) return std::nullopt;
    return statement.text(column);
}

listening_sums read_sums(const sqlite_statement& statement, int first) {
    return {statement.integer(first), statement.integer(first + 1), statement.real(first + 2),
            statement.integer(first + 3), statement.integer(first + 4)};
}

void bind_range(sqlite_statement& statement, const history_range& range) {
    statement.bind(1, range.since_utc);
    statement.bind(2, range.until_utc);
}

}  // namespace

listening_by_period listen_by_period(const history_database& database, history_period period,
                                     const history_range& range) {
    const std::string_view key = period_keys[static_cast<std::size_t>(period)];
    listening_by_period result;
    sqlite_statement periods(database.handle(),
                             "SELECT " + std::string(key) + ", " + std::string(sums_columns) +
                                 std::string(in_range) + " GROUP BY 1 ORDER BY 1");
    bind_range(periods, range);
    while (periods.step()) result.periods.push_back({periods.text(0), read_sums(periods, 1)});
    sqlite_statement total(database.handle(),
                           "SELECT " + std::string(sums_columns) + std::string(in_range));
    bind_range(total, range);
    if (total.step()) result.total = read_sums(total, 0);
    return result;
}

ranked_listening rank_listening(const history_database& database, history_ranking ranking,
                                const history_range& range, std::int64_t limit) {
    const ranking_row& row = ranking_rows[static_cast<std::size_t>(ranking)];
    ranked_listening result;
    sqlite_statement groups(
        database.handle(), "SELECT " + std::string(row.key) + ", " + std::string(row.title) + ", " +
                               std::string(row.artist) + ", " + std::string(sums_columns) +
                               std::string(in_range) +
                               " GROUP BY 1 ORDER BY 4 DESC, 6 DESC, 1 LIMIT ?3");
    bind_range(groups, range);
    groups.bind(3, limit);
    while (groups.step())
        result.groups.push_back({optional_text(groups, 0), optional_text(groups, 1),
                                 optional_text(groups, 2), read_sums(groups, 3)});
    sqlite_statement total(database.handle(),
                           "SELECT TOTAL(played_seconds)" + std::string(in_range));
    bind_range(total, range);
    if (total.step()) result.total_seconds = total.real(0);
    return result;
}

std::vector<hour_sums> listen_by_hour(const history_database& database,
                                      const history_range& range) {
    const std::string time(positive_time);
    sqlite_statement hours(database.handle(),
                           "SELECT (" + time + " / 86400 + 3) % 7, " + time +
                               " % 86400 / 3600, COUNT(*), TOTAL(played_seconds)" +
                               std::string(in_range) + " GROUP BY 1, 2 ORDER BY 1, 2");
    bind_range(hours, range);
    std::vector<hour_sums> result;
    while (hours.step())
        result.push_back({static_cast<int>(hours.integer(0)), static_cast<int>(hours.integer(1)),
                          hours.integer(2), hours.real(3)});
    return result;
}

}  // namespace tallyscope::standin
