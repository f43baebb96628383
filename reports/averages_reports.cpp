/*
 * Prints a report of playback averages for one scope as a run of console lines driven by a
 * constant table. write_averages walks layout from top to bottom and hands each row to write_row,
 * which reads the row's session or total source from the store and formats it by the row's
 * average_value. The constexpr builders fill only the sources that their kind of row uses, so a
 * builder and its case in write_row have to agree.
 */
#include "averages_reports.h"

#include <array>

#include "formatter.h"
#include "report_formats.h"
#include "report_lines.h"

namespace tallyscope {

namespace {

enum class average_value : std::uint8_t {
    plain,            // the text alone, as a plain line
    count,            // the label and a counter
    minutes_seconds,  // the label, "Mm Ss", and the share in percent when the row has one
    decimal,          // the label and a fractional average
    whole,            // the label and a whole-number average
    year,             // the label and the average year as a whole number
};

// Only the sources that belong to value are set. The others stay empty, so code must look at value
// before it reads one.
struct average_row {
    std::string_view label;
    average_value value = average_value::plain;
    std::string_view suffix{};
    counter_pair counter{};
    scoped_value<double> real{};
    scoped_value<double> share{};
    scoped_value<std::uint32_t> whole{};
};

constexpr average_row plain(std::string_view text) { return {text}; }
constexpr average_row count(std::string_view label, counter_pair source) {
    return {label, average_value::count, {}, source};
}
// Without a share the row prints minutes and seconds alone. With one, write_row opens a
// parenthesis before the percentage, so the suffix has to close it.
constexpr average_row minutes_seconds(std::string_view label, scoped_value<double> seconds,
                                      scoped_value<double> share = {},
                                      std::string_view suffix = {}) {
    return {label, average_value::minutes_seconds, suffix, {}, seconds, share};
}
constexpr average_row decimal(std::string_view label, scoped_value<double> source,
                              std::string_view suffix = {}) {
    return {label, average_value::decimal, suffix, {}, source};
}
constexpr average_row whole(std::string_view label, scoped_value<std::uint32_t> source,
                            std::string_view suffix) {
    return {label, average_value::whole, suffix, {}, {}, {}, source};
}

// The session keeps its average year as a whole number, the total as a double.
constexpr average_row year(std::string_view label, std::uint32_t store::*session,
                           double store::*total) {
    // The two scopes use different slots: whole carries the session source and real the total
    // source, and the other half of each pair is null. That is why write_year picks the slot by
    // scope.
    return {label, average_value::year, {}, {}, {nullptr, total}, {}, {session, nullptr}};
}

// Rows print in this order. The array size must match the list: missing entries would become plain
// rows with an empty label.
constexpr std::array<average_row, 11> layout{{
    count("tracks started: ", {&store::session_new_track, &store::cfg_tracks_started}),
    plain(closing_line),
    minutes_seconds("track playback time: ",
                    {&store::session_avg_playback_seconds, &store::total_avg_playback_seconds},
                    {&store::session_played_percent, &store::total_played_percent},
                    " % of tracklength)"),
    minutes_seconds("tracklength: ",
                    {&store::session_avg_length_seconds, &store::total_avg_length_seconds}),
    decimal("rating: ", {&store::session_avg_rating, &store::total_avg_rating}),
    decimal("playcount: ", {&store::session_avg_play_count, &store::total_avg_play_count}),
    decimal("bitrate: ", {&store::session_avg_bitrate, &store::total_avg_bitrate}, " kbps"),
    whole("filesize: ", {&store::session_avg_filesize_mib, &store::total_avg_filesize_mib}, " MB"),
    year("date: ", &store::session_avg_date, &store::total_avg_date),
    whole("compression: ", {&store::session_avg_compression, &store::total_avg_compression}, " %"),
    plain(closing_line),
}};

// The total average loses its fraction so that both scopes print a bare year: 2003.9 gives "2003",
// where the decimal format would give "2003.9000000".
void write_year(console::formatter& line, const average_row& row, scope in, const store& values) {
    if (in == scope::session)
        line << values.*row.whole.session;
    else
        line << static_cast<std::uint64_t>(formats::truncate_to_int64(values.*row.real.total));
}

// Whole minutes, not reduced to hours: 3725 seconds are "62m 5s".
void write_minutes_seconds(console::formatter& line, double seconds) {
    // The fraction is dropped, not rounded, so 59.9 seconds print as "0m 59s". A NaN becomes 0.
    const auto whole_seconds = static_cast<std::uint64_t>(formats::truncate_to_int64(seconds));
    line << whole_seconds / 60 << "m " << whole_seconds % 60 << "s";
}

void write_row(const average_row& row, scope in, const store& values,
               const host_services& services) {
    if (row.value == average_value::plain) {
        services.console_print(row.label);
        return;
    }
    // The line is printed when this object is destroyed on leaving the function, so the suffix
    // added after the switch still joins it.
    console::formatter line(services);
    line << row.label;
    switch (row.value) {
        case average_value::plain:
            break;
        case average_value::count:
            line << row.counter.read(values, in);
            break;
        case average_value::minutes_seconds:
            // The session pointer alone tells whether the row has a share, in the total report
            // too, so a share needs both sources. A share of 85.25 adds " (85.2500000" and the
            // suffix supplies the rest.
            write_minutes_seconds(line, row.real.read(values, in));
            // A zero average length gives a share of "inf" or "nan".
            if (row.share.session) line << " (" << row.share.read(values, in);
            break;
        case average_value::decimal:
            line << row.real.read(values, in);
            break;
        case average_value::whole:
            line << row.whole.read(values, in);
            break;
        case average_value::year:
            write_year(line, row, in, values);
            break;
    }
    line << row.suffix;
}

}  // namespace

void write_averages(scope in, store& values, const host_services& services) {
    for (const average_row& row : layout) write_row(row, in, values, services);
    // Comes after the rows, so the reset line follows the closing line that ends layout.
    if (in == scope::total) print_reset_line(services, values, averages_stamp);
}

}  // namespace tallyscope
