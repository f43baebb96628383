#include "history_tables.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "history_choices.h"
#include "history_row.h"

namespace tallyscope::standin {

namespace {

// A ranking's table, in the order of history_ranking (and of its words).
struct ranking_shape {
    // What the table is called: "Top 10 artists".
    std::string_view plural;
    std::string_view key, heading;
    cell_kind key_kind;
};
constexpr std::array<ranking_shape, history_ranking_words.size()> ranking_shapes = {{
    {"tracks", "track", "track", cell_kind::text},
    {"artists", "artist", "artist", cell_kind::text},
    {"albums", "album", "album", cell_kind::text},
    {"codecs", "codec", "codec", cell_kind::text},
    {"sample rates", "sample_rate", "sample rate", cell_kind::count},
    {"bit depths", "bits_per_sample", "bits", cell_kind::count},
}};

constexpr history_column plays_column{"plays", "plays", cell_kind::count};
constexpr history_column counted_column{"counted", "counted", cell_kind::count};
constexpr history_column time_column{"time_played", "time played", cell_kind::duration};
constexpr history_column tracks_column{"tracks", "tracks", cell_kind::count};
constexpr history_column artists_column{"artists", "artists", cell_kind::count};
constexpr history_column share_column{"share_percent", "share", cell_kind::share};

history_cell text_cell(const std::optional<std::string>& text) {
    if (!text) return std::monostate();
    return *text;
}

history_cell number_cell(const std::optional<std::string>& text) {
    std::int64_t number = 0;
    if (!text) return std::monostate();
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, number);
    if (error != std::errc() || stop != end) return *text;
    return number;
}

history_table period_table(const history_database& database, const history_request& request,
                           const history_section& section) {
    const history_period period = *section.period;
    const auto listing = listen_by_period(database, period, request.range, request.zone);
    history_table table{section,
                        "Listening by " + std::string(period_name(period)) + " (" +
                            request.zone.name() + "), " + range_text(request),
                        {{"period", period_name(period), cell_kind::text},
                         plays_column,
                         counted_column,
                         time_column,
                         tracks_column,
                         artists_column},
                        {},
                        {}};
    auto cells = [](std::string first, const listening_sums& sums) {
        history_cells row;
        row.emplace_back(std::move(first));
        row.emplace_back(sums.plays);
        row.emplace_back(sums.counted);
        row.emplace_back(sums.seconds);
        row.emplace_back(sums.tracks);
        row.emplace_back(sums.artists);
        return row;
    };
    for (const auto& row : listing.periods)
        table.rows.push_back(cells(period_text(row.period), row.sums));
    table.total = cells(std::string("total"), listing.total);
    return table;
}

history_cell share_of(double seconds, double total) {
    if (total <= 0) return std::monostate();
    return std::round(seconds / total * 1000) / 10;
}

history_table ranking_table(const listening_by_track& per_track, const history_request& request,
                            const history_section& section) {
    const history_ranking ranking = *section.ranking;
    const ranking_shape& shape = ranking_shapes[static_cast<std::size_t>(ranking)];
    const auto ranked = per_track.ranked(ranking, section.limit);
    history_table table{section,
                        "Top " + std::to_string(section.limit) + " " + std::string(shape.plural) +
                            " by plays, " + range_text(request),
                        {{"rank", "#", cell_kind::count}},
                        {},
                        {}};
    auto& columns = table.columns;
    const bool tracks = ranking == history_ranking::tracks;
    if (tracks) {
        columns.push_back({"name", "title", cell_kind::text, true, false});
        columns.push_back({"track", "track", cell_kind::text, false, true});
        columns.push_back({"title", "title", cell_kind::text, false, true});
    } else {
        columns.push_back({shape.key, shape.heading, shape.key_kind});
    }
    if (tracks || ranking == history_ranking::albums)
        columns.push_back({"artist", "artist", cell_kind::text});
    if (!tracks) columns.push_back(tracks_column);
    columns.insert(columns.end(), {plays_column, counted_column, time_column, share_column});

    std::int64_t rank = 0;
    for (const auto& group : ranked.groups) {
        history_cells row;
        row.emplace_back(++rank);
        if (tracks) {
            row.push_back(group.title ? *group.title : text_cell(group.key));
            row.push_back(text_cell(group.key));
            row.push_back(text_cell(group.title));
        } else {
            row.push_back(shape.key_kind == cell_kind::count ? number_cell(group.key)
                                                             : text_cell(group.key));
        }
        if (tracks || ranking == history_ranking::albums) row.push_back(text_cell(group.artist));
        if (!tracks) row.push_back(group.sums.tracks);
        row.emplace_back(group.sums.plays);
        row.emplace_back(group.sums.counted);
        row.emplace_back(group.sums.seconds);
        row.push_back(share_of(group.sums.seconds, ranked.total_seconds));
        table.rows.push_back(std::move(row));
    }
    return table;
}

// The cell's text, which it is made to hold where it held none.
std::string& text_of(history_cell& cell) {
    if (!std::holds_alternative<std::string>(cell)) cell = std::string();
    return std::get<std::string>(cell);
}

// Sets a cell to `text`, in the room the cell's text had where it has one.
void set_text(history_cell& cell, const std::string& text) {
    if (auto* held = std::get_if<std::string>(&cell)) {
        held->assign(text);
    } else {
        cell = text;
    }
}

void set_text(history_cell& cell, const std::optional<std::string>& text) {
    if (text) {
        set_text(cell, *text);
    } else {
        cell = std::monostate();
    }
}

// The plays that a text table is measured by: of the plays read in any order, those that read
// wider than every play before them in a column of the text, or are the first of their track
// (whose texts are measured once for each track). The others need not be made into rows.
class widest_plays {
  public:
    bool widens(const listed_play& play) {
        bool wider = false;
        const std::size_t track = play.track->number;
        if (seen_tracks_.size() <= track) seen_tracks_.resize(track + 1);
        if (!seen_tracks_[track]) {
            seen_tracks_[track] = true;
            wider = true;
        }
        // Near the end of the times a play can start, a zone east of UTC reads a fifth digit of
        // the year: such a play is always measured.
        if (play.started_utc > latest_start_utc - 2 * seconds_of_day) wider = true;
        const std::size_t hours = std::to_string(whole_seconds(play.seconds) / 3600).size();
        const std::size_t passed =
            play.passed_over == 0 ? 0 : std::to_string(play.passed_over).size();
        for (const auto& [width, widest] :
             {std::pair{hours, &widest_hours_}, std::pair{passed, &widest_passed_}}) {
            if (width <= *widest) continue;
            *widest = width;
            wider = true;
        }
        return wider;
    }

  private:
    static constexpr std::int64_t seconds_of_day = 86400;

    std::vector<bool> seen_tracks_;
    // The most digits of the hours played, and of the tracks passed over (0 for none).
    std::size_t widest_hours_ = 0, widest_passed_ = 0;
};

history_table plays_table(const history_database& database, const history_request& request,
                          const history_section& section) {
    const std::string shown = section.limit == 0
                                  ? std::string("All plays")
                                  : "The last " + std::to_string(section.limit) + " plays";
    history_table table{
        section,
        shown + " (" + request.zone.name() + "), newest first, " + range_text(request),
        {{"started", "started", cell_kind::text, true, false, false},
         {"started", "started", cell_kind::text, false, true},
         time_column,
         {"play", "play", cell_kind::text, true, false},
         {"counted", "counted", cell_kind::count, false, true},
         {"passed_over", "passed over", cell_kind::count, false, true},
         {"artist", "artist", cell_kind::text, true, true, true, true},
         {"name", "title", cell_kind::text, true, false, true, true},
         {"track", "track", cell_kind::text, false, true, true, true},
         {"title", "title", cell_kind::text, false, true, true, true},
         {"album", "album", cell_kind::text, true, true, true, true},
         {"codec", "codec", cell_kind::text, true, true, true, true},
         {"source", "source", cell_kind::text, false, true}},
        {},
        {}};
    // A list of every play may hold millions: each comes from the history as it is written.
    table.streamed = [&database, &request, limit = section.limit, cells = table.columns.size()](
                         bool in_order, const row_visitor& each) {
        history_cells row(cells);
        const play_order order = in_order ? play_order::newest_first : play_order::any;
        widest_plays widest;
        visit_plays(
            database, request.range, limit, order,
            [&](const listed_play& play) {
                const listed_track& track = *play.track;
                if (!in_order && !widest.widens(play)) return true;
                // Its time as ISO 8601, and to read, to the minute: 2026-03-29 03:00.
                std::string& iso = text_of(row[1]);
                iso.clear();
                append_iso_8601(iso, play.started_utc, request.zone);
                std::string& reading = text_of(row[0]);
                reading.assign(iso, 0, 16);
                reading[10] = ' ';
                row[2] = play.seconds;
                // "counted", or "skipped, 2 passed over" for a play that a followed player's
                // quick changes of track were merged into.
                std::string& how = text_of(row[3]);
                how = play.counted ? "counted" : "skipped";
                if (play.passed_over != 0)
                    how += ", " + std::to_string(play.passed_over) + " passed over";
                row[4] = std::int64_t{play.counted};
                row[5] = play.passed_over;
                set_text(row[6], track.artist);
                set_text(row[7], track.title ? *track.title : track.track);
                // An imported play names no file.
                if (track.track.empty())
                    row[8] = std::monostate();
                else
                    set_text(row[8], track.track);
                set_text(row[9], track.title);
                set_text(row[10], track.album);
                set_text(row[11], track.codec);
                if (play.source.empty())
                    row[12] = std::monostate();
                else
                    set_text(row[12], std::string(play.source));
                each(row, track.number);
                return true;
            },
            request.written_in_time_order);
    };
    return table;
}
}  // namespace

std::string_view period_name(history_period period) {
    return history_period_words[static_cast<std::size_t>(period)];
}

std::string_view ranking_name(history_ranking ranking) {
    return history_ranking_words[static_cast<std::size_t>(ranking)];
}

std::optional<history_period> period_named(std::string_view name) {
    for (std::size_t i = 0; i < history_period_words.size(); ++i)
        if (history_period_words[i] == name) return static_cast<history_period>(i);
    return std::nullopt;
}

std::optional<history_ranking> ranking_named(std::string_view name) {
    for (std::size_t i = 0; i < history_ranking_words.size(); ++i)
        if (history_ranking_words[i] == name) return static_cast<history_ranking>(i);
    return std::nullopt;
}

std::string range_text(const history_request& request) {
    std::string text = "all time";
    if (request.since && request.until) {
        text = *request.since + " to " + *request.until;
    } else if (request.since) {
        text = "since " + *request.since;
    } else if (request.until) {
        text = "until " + *request.until;
    }
    for (const auto& field : filter_fields)
        if (const auto& filter = request.filters_given.*field.text)
            text += ", " + std::string(field.name) + " \"" + *filter + "\"";
    return text;
}

std::string period_text(const period_key& key) {
    using namespace std::chrono;
    char text[32];
    if (key.period == history_period::week) {
        const iso_week week = iso_week_of(key);
        std::snprintf(text, sizeof text, "%04d-W%02u", week.year, week.number);
        return text;
    }
    const year_month_day date{sys_days(key.first.time_since_epoch())};
    const int year = static_cast<int>(date.year());
    const auto month = static_cast<unsigned>(date.month());
    if (key.period == history_period::year) {
        std::snprintf(text, sizeof text, "%04d", year);
    } else if (key.period == history_period::month) {
        std::snprintf(text, sizeof text, "%04d-%02u", year, month);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month,
                      static_cast<unsigned>(date.day()));
    }
    return text;
}

std::string request_words(const history_request& request) {
    std::string words;
    auto add = [&](std::string_view word) {
        if (!words.empty()) words += ' ';
        words += word;
    };
    for (const auto& section : request.sections) {
        if (section.plays) {
            add("--plays");
            if (section.limit != default_play_limit) {
                add("--limit");
                add(std::to_string(section.limit));
            }
        } else if (section.period) {
            add("--by");
            add(period_name(*section.period));
        } else {
            add("--top");
            add(ranking_name(*section.ranking));
            add(std::to_string(section.limit));
        }
    }
    if (request.since) {
        add("--since");
        add(*request.since);
    }
    if (request.until) {
        add("--until");
        add(*request.until);
    }
    for (const auto& field : filter_fields) {
        const auto& filter = request.filters_given.*field.text;
        if (!filter) continue;
        add("--" + std::string(field.name));
        add(filter->find_first_of(" \"'") == std::string::npos ? *filter : "\"" + *filter + "\"");
    }
    if (request.utc_asked) add("--utc");
    return words;
}

std::vector<history_table> history_tables(const history_database& database,
                                          const history_request& request,
                                          std::vector<hour_sums>* hours) {
    std::vector<history_table> tables;
    // Every ranking is made of the plays summed per track, read once for all of them.
    std::optional<listening_by_track> per_track;
    auto read_per_track = [&] {
        if (!per_track) per_track.emplace(database, request.range, hours ? &request.zone : nullptr);
        return &*per_track;
    };
    for (const auto& section : request.sections) {
        if (section.plays) {
            tables.push_back(plays_table(database, request, section));
        } else if (section.period) {
            tables.push_back(period_table(database, request, section));
        } else {
            tables.push_back(ranking_table(*read_per_track(), request, section));
        }
    }
    if (hours) *hours = read_per_track()->by_hour();
    return tables;
}

void visit_rows(const history_table& table, bool in_order, const row_visitor& each) {
    for (const auto& row : table.rows) each(row, no_group);
    if (table.streamed) table.streamed(in_order, each);
}

void hold_rows(history_table& table) {
    if (!table.streamed) return;
    table.streamed(true, [&](const history_cells& row, std::size_t) { table.rows.push_back(row); });
    table.streamed = {};
}

std::int64_t whole_seconds(double seconds) { return std::llround(seconds); }

std::string cell_text(const history_cell& cell, cell_kind kind, std::string_view missing) {
    if (std::holds_alternative<std::monostate>(cell))
        return std::string(kind == cell_kind::text || kind == cell_kind::count ? missing : "-");
    if (const auto* text = std::get_if<std::string>(&cell)) return *text;
    if (const auto* count = std::get_if<std::int64_t>(&cell)) return std::to_string(*count);
    const double value = std::get<double>(cell);
    char buffer[48];
    if (kind == cell_kind::share) {
        std::snprintf(buffer, sizeof buffer, "%.1f%%", value);
        return buffer;
    }
    const std::int64_t seconds = whole_seconds(value);
    if (seconds < 0) {
        std::snprintf(
            buffer, sizeof buffer, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
        return buffer;
    }
    // H:MM:SS, as often as the list of plays has plays.
    std::string text = std::to_string(seconds / 3600);
    for (const std::int64_t part : {seconds / 60 % 60, seconds % 60}) {
        text += ':';
        text += static_cast<char>('0' + part / 10);
        text += static_cast<char>('0' + part % 10);
    }
    return text;
}

}  // namespace tallyscope::standin
