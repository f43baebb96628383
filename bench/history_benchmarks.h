#pragma once
// The listening history's costs, as the ratio table reads them: `standin play` of many files
// with its journal against the same play with --no-history, each query of `standin history` over
// a history of a million rows, the size of the page for it, and an import of a million listens.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallyscope::bench {

inline constexpr int journal_files = 2000;
inline constexpr std::int64_t history_rows = 1000000;

// The play with the journal against the play with --no-history, by wall and by processor time.
inline constexpr std::string_view journal_wall_benchmark = "history/journal_wall";
inline constexpr std::string_view journal_cpu_benchmark = "history/journal_cpu";

struct history_query {
    std::string_view name;
    // The words after `standin history`.
    std::string_view words;
};

inline constexpr std::array<history_query, 17> history_queries{{
    {"by_day", "--by day"},
    {"by_week", "--by week"},
    {"by_month", "--by month"},
    {"by_year", "--by year"},
    {"top_tracks", "--top tracks 10"},
    {"top_artists", "--top artists 10"},
    {"top_albums", "--top albums 10"},
    {"top_codecs", "--top codecs 10"},
    {"top_samplerates", "--top samplerates 10"},
    {"top_bitdepths", "--top bitdepths 10"},
    {"month_of_days_json", "--since 2025-06-01 --until 2025-06-30 --by day --format json"},
    {"every_play", "--plays --limit 0"},
    {"every_play_json", "--plays --limit 0 --format json"},
    {"every_play_csv", "--plays --limit 0 --format csv"},
    {"every_listen", "--export - --as listenbrainz"},
    {"one_artists_plays", "--plays --limit 0 --artist 42"},
    {"one_artist_by_month", "--by month --artist 42"},
}};

inline std::string history_query_benchmark(const history_query& query) {
    return "history/query/" + std::string(query.name);
}

inline constexpr std::string_view page_benchmark = "history/page";
inline constexpr std::string_view page_bytes = "page_bytes";

// `standin history --import` of a file of this many ListenBrainz listens into a new profile.
inline constexpr std::int64_t import_listens = 1000000;
inline constexpr std::string_view import_benchmark = "history/import";

}  // namespace tallyscope::bench
