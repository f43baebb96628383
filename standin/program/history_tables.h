#pragma once
// What `standin history` shows, as tables that every output format writes alike: the request
// (sections, range), and for each section a table of typed cells. A column may be for reading
// only (the text and the page) or for data only (CSV and JSON), so that a track reads as its
// title where the data keep its path beside the title.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "history_queries.h"

namespace tallyscope::standin {

struct history_section {
    // A period to list by, a ranking with the number of groups to show, or the list of plays
    // with the number to show (0 for all).
    std::optional<history_period> period;
    std::optional<history_ranking> ranking;
    std::int64_t limit = 0;
    bool plays = false;
};

// The filters by the name of their option (--artist, --album, --title).
struct filter_field {
    std::string_view name;
    std::optional<std::string> history_filters::*text;
};
inline constexpr filter_field filter_fields[] = {{"artist", &history_filters::artist},
                                                 {"album", &history_filters::album},
                                                 {"title", &history_filters::title}};

// How many plays the list shows unless --limit says.
inline constexpr std::int64_t default_play_limit = 50;

struct history_request {
    std::vector<history_section> sections;
    // The dates as given (YYYY-MM-DD), and the range they make in the shown zone; the filters
    // as given, which the range holds folded.
    std::optional<std::string> since, until;
    history_filters filters_given;
    history_range range;
    // The zone whose days and hours the plays are grouped by: the local one unless --utc.
    shown_zone zone = shown_zone::utc();
    bool utc_asked = false;
    // Whether the history's plays were written in time order (plays_out_of_range).
    bool written_in_time_order = false;
};

enum class cell_kind { text, count, duration, share };

// What a column of the list of plays shows of each play, or of its track.
enum class play_field {
    none,
    // When it started: to read, to the minute (2026-03-29 03:00), and as ISO 8601.
    started_to_read,
    started,
    seconds,
    // "counted", or "skipped, 2 passed over" for a play that a followed player's quick changes
    // of track were merged into.
    how_played,
    counted,
    passed_over,
    // Its track's: the artist, its title (its path or name where it has none), its path or
    // name (none for an imported play, which names no file), its title, album and codec.
    artist,
    name,
    track,
    title,
    album,
    codec,
    // Where it came from, for an imported play.
    source,
};

struct history_column {
    std::string_view key;
    std::string_view heading;
    cell_kind kind;
    bool for_reading = true;
    bool for_data = true;
    // Whether a text table may cut its texts to fit (a time it may not).
    bool may_narrow = true;
    // Whether the column shows what its row's group is (a play's track), the same in every row
    // of the group: a format writes such a cell once for each group.
    bool of_group = false;
    // In the list of plays, what it shows.
    play_field field = play_field::none;
};

// Nothing (a value the plays lack, or a share of no time), a count, seconds or a percentage, or
// text.
using history_cell = std::variant<std::monostate, std::int64_t, double, std::string>;
using history_cells = std::vector<history_cell>;

// The group of a row that belongs to none.
inline constexpr std::size_t no_group = static_cast<std::size_t>(-1);
// Takes each row, with its group (a number from 0, or no_group).
using row_visitor = std::function<void(const history_cells& row, std::size_t group)>;
// Calls its visitor with every row of a table in the table's order (`in_order`); or, to measure
// the table, in any order and leaving out rows that read no wider in any column than rows given
// before them, which may be cheaper. The row given lives only for the call.
using row_source = std::function<void(bool in_order, const row_visitor& each)>;

// How many characters a play's start to read takes: the first of its time in ISO 8601, to the
// minute.
inline constexpr std::size_t started_to_read_size = 16;

// The cells of the plays of a list, as every format writes them, without their track's (those of
// its columns of_group, see track_text()).
class play_cells {
  public:
    explicit play_cells(const shown_zone& zone) : zone_(zone) {}

    // Makes the cells of `play`, for the calls that follow until the next.
    void of(const listed_play& play);
    // A text cell of the play (`started_to_read`, `started`, `how_played`, `source`).
    std::string_view text(play_field field) const;
    // A count cell (`counted`, `passed_over`).
    std::int64_t count(play_field field) const;
    double seconds() const { return play_->seconds; }
    const listed_play& play() const { return *play_; }
    // The same, as history_cells hold them, for any field.
    history_cell cell(play_field field) const;

  private:
    const shown_zone& zone_;
    const listed_play* play_ = nullptr;
    mutable std::string started_, how_;
    mutable std::array<char, started_to_read_size> to_read_{};
    mutable bool to_read_made_ = false;
};

// Takes each play of a list of plays with its cells made; they live only for the call.
using play_visitor = std::function<void(const play_cells& play)>;
// How a list of plays is read.
struct play_reading {
    // In the list's order, or in any order, which may be cheaper.
    bool in_order = true;
    // As visit_options takes them.
    bool with_source = true;
    plays_out_of_range* left_out = nullptr;
    // Whether the plays of a reading in any order are kept (in a temporary file), so that the
    // next reading in order without sources is given them again, last first, where they were
    // every play of the table read in its own order and that order is time order: newest first
    // without reading the history again.
    bool kept_for_next = false;
};
// Calls its visitor with every play of a list as `reading` says; returns whether it counted the
// plays out of range (visit_options::left_out).
using play_source = std::function<bool(const play_reading& reading, const play_visitor& each)>;

struct history_table {
    history_section section;
    std::string title;
    std::vector<history_column> columns;
    std::vector<history_cells> rows;
    // Empty when the table has no total.
    history_cells total;
    // Where the table has as many rows as the history has plays, they come from here, one at a
    // time, while the history is open; `rows` is empty then.
    row_source streamed = {};
    // The same plays themselves, for a format that writes their cells straight from them
    // (play_cells); none for a table of other rows.
    play_source plays = {};
};

// A play's track's text in its column `field` (`artist` to `codec`); none where it has none.
std::optional<std::string_view> track_text(play_field field, const listed_track& track);

// How many columns H:MM:SS takes for `seconds` (rounded to whole ones, none below 0).
std::size_t duration_width(double seconds);
// Seconds as H:MM:SS at the end of `out`.
void append_duration(std::string& out, double seconds);

// Calls `each` with the rows of `table`, those it holds and those it streams, without its total.
void visit_rows(const history_table& table, bool in_order, const row_visitor& each);
// Makes the rows that `table` streams rows it holds.
void hold_rows(history_table& table);

// The names of periods and rankings, as the command line and JSON give them.
std::string_view period_name(history_period period);
std::string_view ranking_name(history_ranking ranking);
std::optional<history_period> period_named(std::string_view name);
std::optional<history_ranking> ranking_named(std::string_view name);
// "all time", "since 2026-12-01", "2026-12-01 to 2026-12-31", then the filters: `, artist
// "Reeds", album "Light"`.
std::string range_text(const history_request& request);
// How a period reads: 2026-12-01, 2026-W49, 2026-12 or 2026.
std::string period_text(const period_key& key);
// The command-line words that ask for `request` (after `standin history`).
std::string request_words(const history_request& request);

// Runs every section of `request` in its zone; history_error when the history cannot answer.
// With `hours`, also the listening by hour of the week (for the page), from the same reading.
std::vector<history_table> history_tables(const history_database& database,
                                          const history_request& request,
                                          std::vector<hour_sums>* hours = nullptr);

// How a cell reads: counts in digits, seconds as H:MM:SS, shares as 12.5%; nothing as `missing`
// in a column of text or counts, else as "-".
std::string cell_text(const history_cell& cell, cell_kind kind, std::string_view missing = "-");
// Seconds rounded to whole ones.
std::int64_t whole_seconds(double seconds);

}  // namespace tallyscope::standin
