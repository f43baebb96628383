/*
 * Turns a history request into tables of typed cells, and cells into text. history_tables takes
 * the sections in order and builds a table by period, by ranking or of single plays for each; the
 * rankings and the sums by hour share one reading of the database. A table of plays starts without
 * rows: its `plays` and `streamed` functions read the database when called and refer to the
 * database and the request, which must both outlive the table. Consumers go through visit_rows, or
 * call hold_rows to have the rows in memory. For single plays, play_cells makes the values of one
 * play at a time.
 */
#include "history_tables.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "history_choices.h"
#include "history_row.h"
#include "play_spool.h"

namespace tallyscope::standin {

namespace {

// A ranking's table, in the order of history_ranking (and of its words).
struct ranking_shape {
    // What the table is called: "Top 10 artists".
    std::string_view plural;
    // `key` identifies the column in code and `heading` is shown to readers. Where the kind is a
    // count, ranking_table turns the group's text into a number.
    std::string_view key, heading;
    cell_kind key_kind;
};
// Indexed by the value of history_ranking, so the order matters. A ranking added to the words but
// not here would compile and get an empty shape.
constexpr std::array<ranking_shape, history_ranking_words.size()> ranking_shapes = {{
    {"tracks", "track", "track", cell_kind::text},
    {"artists", "artist", "artist", cell_kind::text},
    {"albums", "album", "album", cell_kind::text},
    {"codecs", "codec", "codec", cell_kind::text},
    {"sample rates", "sample_rate", "sample rate", cell_kind::count},
    {"bit depths", "bits_per_sample", "bits", cell_kind::count},
}};

// These columns are shared by several tables. The page finds "plays" and "share_percent" by key,
// so renaming either breaks its charts.
constexpr history_column plays_column{"plays", "plays", cell_kind::count};
constexpr history_column counted_column{"counted", "counted", cell_kind::count};
constexpr history_column time_column{"time_played", "time played", cell_kind::duration};
constexpr history_column tracks_column{"tracks", "tracks", cell_kind::count};
constexpr history_column artists_column{"artists", "artists", cell_kind::count};
constexpr history_column share_column{"share_percent", "share", cell_kind::share};

// A missing text and an empty one stay different: only the first becomes a missing cell.
history_cell text_cell(const std::optional<std::string>& text) {
    if (!text) return std::monostate();
    return *text;
}

// The whole text must be a number in range: "44100" becomes a count, while "44100 Hz", an empty
// text or one that overflows is kept as text, so that nothing is lost.
history_cell number_cell(const std::optional<std::string>& text) {
    std::int64_t number = 0;
    if (!text) return std::monostate();
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, number);
    if (error != std::errc() || stop != end) return *text;
    return number;
}

// The page's period chart reads columns 0 and 3 by position, so keep the period and the time
// played where they are.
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
    // The cells must follow the order of the columns above. Rows and total are both made here, so
    // they cannot drift apart.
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
    // Taken from the listing as it is, not added up from the rows.
    table.total = cells(std::string("total"), listing.total);
    return table;
}

// A percentage rounded to a tenth: 1 second of 3 gives 333 / 10 = 33.3. With no time at all there
// is no share, and the cell is left missing instead of dividing by zero.
history_cell share_of(double seconds, double total) {
    if (total <= 0) return std::monostate();
    return std::round(seconds / total * 1000) / 10;
}

// Columns and cells are built separately, under the same conditions and in the same order; a
// change to one needs the same change to the other. The rank stays first and the name second, as
// the page's bar charts read column 1 for their labels.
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
    // Tracks have three columns where other rankings have one: `name` holds the title, or the
    // track if there is no title, while `track` and `title` keep the two apart.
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
    // Ranks simply count the groups in the order given, so groups with equal plays still get
    // different numbers.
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

history_table plays_table(const history_database& database, const history_request& request,
                          const history_section& section) {
    // A limit of 0 stands for no limit.
    const std::string shown = section.limit == 0
                                  ? std::string("All plays")
                                  : "The last " + std::to_string(section.limit) + " plays";
    using field = play_field;
    // Two columns have the key "started": the first is cut to the minute for reading, the second
    // is the full time. `field` tells play_cells which value to make, so the order of the columns
    // can change without touching the code that fills them.
    history_table table{
        section,
        shown + " (" + request.zone.name() + "), newest first, " + range_text(request),
        {{"started", "started", cell_kind::text, true, false, false, false, field::started_to_read},
         {"started", "started", cell_kind::text, false, true, true, false, field::started},
         {"time_played", "time played", cell_kind::duration, true, true, true, false,
          field::seconds},
         {"play", "play", cell_kind::text, true, false, true, false, field::how_played},
         {"counted", "counted", cell_kind::count, false, true, true, false, field::counted},
         {"passed_over", "passed over", cell_kind::count, false, true, true, false,
          field::passed_over},
         {"artist", "artist", cell_kind::text, true, true, true, true, field::artist},
         {"name", "title", cell_kind::text, true, false, true, true, field::name},
         {"track", "track", cell_kind::text, false, true, true, true, field::track},
         {"title", "title", cell_kind::text, false, true, true, true, field::title},
         {"album", "album", cell_kind::text, true, true, true, true, field::album},
         {"codec", "codec", cell_kind::text, true, true, true, true, field::codec},
         {"source", "source", cell_kind::text, false, true, true, false, field::source}},
        {},
        {}};
    // A list of every play may hold millions: each comes from the history as it is written. A
    // reading that counted the plays out of range found whether they were written in time order.
    table.plays = [&database, &request, limit = section.limit,
                   in_time_order = request.written_in_time_order,
                   kept = std::shared_ptr<play_spool>()](const play_reading& reading,
                                                         const play_visitor& each) mutable {
        // One object serves the whole reading and is refilled for each play, so a visitor has to
        // copy what it wants to keep.
        play_cells cells(request.zone);
        const auto give = [&](const listed_play& play) {
            cells.of(play);
            each(cells);
        };
        // An earlier reading left its plays in the spool, so they are replayed without going to
        // the database. A reading that wants the source can't use them. Moving the spool out means
        // it serves one reading and is then released. The result is false because nothing was
        // counted this time.
        if (kept && reading.in_order && !reading.with_source) {
            const auto spool = std::move(kept);
            spool->replay(give);
            return false;
        }
        // A reading that can't use the spool drops it, so no stale copy waits for a later one.
        kept.reset();
        // For an ordered list of every play that also wants the plays left out counted, one call
        // does both. What it finds out about the order is remembered for later readings, but only
        // if it did count.
        if (reading.in_order && reading.left_out && limit == 0) {
            const bool counted = visit_newest_first_once(database, request.range, give,
                                                         *reading.left_out, reading.with_source);
            if (counted) in_time_order = reading.left_out->written_in_time_order;
            return counted;
        }
        // Plays are kept only when the caller announces another reading, and only for an unlimited
        // list over all time. The copy is made during a reading in any order, and the ordered
        // reading that follows can replay it.
        if (reading.kept_for_next && !reading.in_order && limit == 0 &&
            covers_all_time(request.range))
            kept = std::make_shared<play_spool>();
        const bool counted =
            visit_plays(database, request.range, limit,
                        reading.in_order ? play_order::newest_first : play_order::any,
                        [&](const listed_play& play) {
                            give(play);
                            // Kept after it was given, in the order in which the reading delivers
                            // the plays.
                            if (kept) kept->add(play);
                            return true;
                        },
                        {.written_in_time_order = in_time_order,
                         .left_out = reading.left_out,
                         .with_source = reading.with_source});
        // A true result means that plays were counted, which needs a left_out to count into; that
        // is why the pointer is not tested here.
        if (counted) in_time_order = reading.left_out->written_in_time_order;
        // The spool was filled in whatever order the plays came, so it can stand in for an ordered
        // reading only if they are known to have been written in time order. It also goes if it
        // could not hold them.
        if (kept && !(counted && in_time_order && kept->kept())) kept.reset();
        return counted;
    };
    // Works on copies of the columns and of `plays`, not on the table, which is about to be
    // returned. The copy of `plays` has its own memory of the order and its own spool.
    table.streamed = [plays = table.plays, columns = table.columns](bool in_order,
                                                                    const row_visitor& each) {
        // This one row is overwritten for every play, so a visitor that keeps rows has to copy
        // them.
        history_cells row(columns.size());
        plays({.in_order = in_order}, [&](const play_cells& cells) {
            for (std::size_t c = 0; c < columns.size(); ++c) row[c] = cells.cell(columns[c].field);
            // The track's number goes along as the group of the row.
            each(row, cells.play().track->number);
        });
    };
    return table;
}
}  // namespace

// The value of the enum is the index, so the words must be in the order of history_period.
// period_named goes the other way and relies on the same order.
std::string_view period_name(history_period period) {
    return history_period_words[static_cast<std::size_t>(period)];
}

std::string_view ranking_name(history_ranking ranking) {
    return history_ranking_words[static_cast<std::size_t>(ranking)];
}

// Exact and case-sensitive; an unknown word gives nothing rather than a default.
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

// Describes the range and filters as they were given, for example: since 2024, artist "Some Band".
// The result is plain text, and the page escapes it before use.
std::string range_text(const history_request& request) {
    std::string text = "all time";
    if (request.since && request.until) {
        text = *request.since + " to " + *request.until;
    } else if (request.since) {
        text = "since " + *request.since;
    } else if (request.until) {
        text = "until " + *request.until;
    }
    // Each entry of filter_fields points to its member of the filters, so a new filter shows up
    // here and in request_words once it is in that list.
    for (const auto& field : filter_fields)
        if (const auto& filter = request.filters_given.*field.text)
            text += ", " + std::string(field.name) + " \"" + *filter + "\"";
    return text;
}

std::string period_text(const period_key& key) {
    using namespace std::chrono;
    char text[32];
    if (key.period == history_period::week) {
        // The year must be that of the ISO week, not of the date: 2024-12-30 belongs to 2025-W01.
        const iso_week week = iso_week_of(key);
        std::snprintf(text, sizeof text, "%04d-W%02u", week.year, week.number);
        return text;
    }
    // The day count is put into sys_days only to split it into year, month and day; no time zone
    // is applied.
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

// Gives the options that lead to this request, for example: --by month --top artists 10 --since
// 2024. A list of plays mentions its limit only when it differs from the default.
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
        // A filter with a space or a quote in it is put in double quotes: Jazz stays bare, Some
        // Band becomes "Some Band". Quotes inside it are left as they are.
        add(filter->find_first_of(" \"'") == std::string::npos ? *filter : "\"" + *filter + "\"");
    }
    if (request.utc_asked) add("--utc");
    return words;
}

// The result has one table per section, in the same order. `hours` may be null; otherwise its
// contents are replaced.
std::vector<history_table> history_tables(const history_database& database,
                                          const history_request& request,
                                          std::vector<hour_sums>* hours) {
    std::vector<history_table> tables;
    // Every ranking is made of the plays summed per track, read once for all of them.
    std::optional<listening_by_track> per_track;
    auto read_per_track = [&] {
        // Reads on first use, so a request for periods or plays alone skips it. The zone is passed
        // only if the hours are wanted, and has to be passed now, because the same object answers
        // by_hour at the end.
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
    // Starts the reading itself if no ranking has done so.
    if (hours) *hours = read_per_track()->by_hour();
    return tables;
}

// Gives the held rows first, without a group, then the streamed ones. `in_order` matters only to
// the latter, and the total is not visited.
void visit_rows(const history_table& table, bool in_order, const row_visitor& each) {
    for (const auto& row : table.rows) each(row, no_group);
    if (table.streamed) table.streamed(in_order, each);
}

// Reads all streamed rows, newest first, into memory, which for a long history may be a great
// many. A second call does nothing.
void hold_rows(history_table& table) {
    if (!table.streamed) return;
    table.streamed(true, [&](const history_cells& row, std::size_t) { table.rows.push_back(row); });
    // Without this, visit_rows would give every row twice.
    table.streamed = {};
}

// Halves round away from zero: 59.5 becomes 60.
std::int64_t whole_seconds(double seconds) { return std::llround(seconds); }

// `missing` is used for texts and counts; a missing duration or share is always "-".
std::string cell_text(const history_cell& cell, cell_kind kind, std::string_view missing) {
    if (std::holds_alternative<std::monostate>(cell))
        return std::string(kind == cell_kind::text || kind == cell_kind::count ? missing : "-");
    // What the cell holds comes before its kind, so a text that number_cell could not read is
    // shown unchanged in a column of counts.
    if (const auto* text = std::get_if<std::string>(&cell)) return *text;
    if (const auto* count = std::get_if<std::int64_t>(&cell)) return std::to_string(*count);
    const double value = std::get<double>(cell);
    char buffer[48];
    if (kind == cell_kind::share) {
        std::snprintf(buffer, sizeof buffer, "%.1f%%", value);
        return buffer;
    }
    std::string text;
    append_duration(text, value);
    return text;
}

// Rounds once, before splitting: 3599.6 seconds become 1:00:00, not 0:59:60.
void append_duration(std::string& out, double seconds) {
    const std::int64_t whole = whole_seconds(seconds);
    char text[48];
    // Division keeps the sign in each part, which the digit arithmetic below could not handle.
    if (whole < 0) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                      static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
        out += text;
        return;
    }
    // H:MM:SS, as often as the list of plays has plays: made in place, then added at once.
    char* at = std::to_chars(text, text + 24, whole / 3600).ptr;
    // Both parts are 0 to 59, so two digits are enough. 3909 seconds have 1 hour, then 65 % 60 = 5
    // and 9, giving 1:05:09. The 24 characters for the hours and 6 here fit well within the
    // buffer.
    for (const std::int64_t part : {whole / 60 % 60, whole % 60}) {
        *at++ = ':';
        *at++ = static_cast<char>('0' + part / 10);
        *at++ = static_cast<char>('0' + part % 10);
    }
    out.append(text, at);
}

// The length of what append_duration writes for zero or more: the digits of the hours plus 6 for
// ":MM:SS". 36000 seconds are 10:00:00, so 8. Anything negative counts as zero.
std::size_t duration_width(double seconds) {
    std::int64_t hours = std::max<std::int64_t>(whole_seconds(seconds), 0) / 3600;
    std::size_t digits = 1;
    while (hours >= 10) {
        hours /= 10;
        ++digits;
    }
    return digits + 6;
}

// Keeps only a pointer, so the play must live as long as its cells are asked for. Clearing the
// made texts is what stops values of the previous play from being returned.
void play_cells::of(const listed_play& play) {
    play_ = &play;
    started_.clear();
    to_read_made_ = false;
    how_.clear();
}

// The views may point into this object or the play, and are good only until the next call of `of`.
// Texts are made on first request, so columns that are not shown cost nothing.
std::string_view play_cells::text(play_field field) const {
    // Both forms of the start time come from this one text; empty means not made yet.
    if (started_.empty() && (field == play_field::started || field == play_field::started_to_read))
        iso_.append(started_, play_->started_utc);
    switch (field) {
        case play_field::started:
            return started_;
        case play_field::started_to_read:
            // To the minute: 2026-03-29 03:00.
            if (!to_read_made_) {
                // Takes as many characters as to_read_ holds and puts a space at index 10, right
                // after the ten characters of the date.
                started_.copy(to_read_.data(), to_read_.size());
                to_read_[10] = ' ';
                to_read_made_ = true;
            }
            return {to_read_.data(), to_read_.size()};
        case play_field::how_played:
            // Plays with nothing passed over need no string of their own. The others read like
            // "skipped, 3 passed over".
            if (play_->passed_over == 0) return play_->counted ? "counted" : "skipped";
            if (how_.empty())
                how_ = std::string(play_->counted ? "counted" : "skipped") + ", " +
                       std::to_string(play_->passed_over) + " passed over";
            return how_;
        case play_field::source:
            return play_->source;
        // Fields of the track are not answered here; `cell` gets them from track_text.
        default:
            return {};
    }
}

// Meant for the fields counted (1 or 0) and passed_over; any other field gives passed_over as
// well.
std::int64_t play_cells::count(play_field field) const {
    return field == play_field::counted ? std::int64_t{play_->counted} : play_->passed_over;
}

// The values of the play itself are handled in the switch, and what is left falls through to the
// track.
history_cell play_cells::cell(play_field field) const {
    switch (field) {
        case play_field::seconds:
            return play_->seconds;
        case play_field::counted:
        case play_field::passed_over:
            return count(field);
        case play_field::source:
            if (play_->source.empty()) return std::monostate();
            return std::string(play_->source);
        case play_field::started_to_read:
        case play_field::started:
        case play_field::how_played:
            // Copied, because the view would not outlast the next play.
            return std::string(text(field));
        default:
            break;
    }
    const auto text = track_text(field, *play_->track);
    if (!text) return std::monostate();
    return std::string(*text);
}

// The views point into `track` and are valid only while it is unchanged. A field that does not
// belong to a track gives nothing, the same as a missing value.
std::optional<std::string_view> track_text(play_field field, const listed_track& track) {
    auto of = [](const std::optional<std::string>& text) -> std::optional<std::string_view> {
        if (!text) return std::nullopt;
        return *text;
    };
    switch (field) {
        case play_field::artist:
            return of(track.artist);
        case play_field::name:
            // Falls back to the track when there is no title, so this field always has a value,
            // though it may be empty.
            return track.title ? std::string_view(*track.title) : std::string_view(track.track);
        case play_field::track:
            // An imported play names no file.
            if (track.track.empty()) return std::nullopt;
            return track.track;
        case play_field::title:
            return of(track.title);
        case play_field::album:
            return of(track.album);
        case play_field::codec:
            return of(track.codec);
        default:
            return std::nullopt;
    }
}

}  // namespace tallyscope::standin
