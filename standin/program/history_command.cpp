/*
 * Carries out the history command, from parsed options to output and exit status. parse_words
 * turns the options into a request and rejects combinations that make no sense; show_history then
 * imports a file, or opens the profile's history and sends the request to the listens export, the
 * HTML page or a text, CSV or JSON writer. One snapshot, taken before anything is read, covers the
 * whole run. Plays with values out of range are counted either before the output or while a list
 * is written, and that decides when the message about them appears. Any such play makes the status
 * 1 although the output was written.
 */
#include "history_command.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "durable_file.h"
#include "history_export.h"
#include "history_formats.h"
#include "history_import.h"
#include "history_page.h"
#include "host_output.h"
#include "profile_look.h"
#include "text_conversions.h"
#include "unicode_text.h"

namespace tallyscope::standin {

namespace {

constexpr int usage_status = 2;
// Rows the page asks of the artist and track rankings when the user gave no --top for them.
constexpr std::int64_t page_top_limit = 10;
// The page shows every codec, sample rate and bit depth: there are never this many.
constexpr std::int64_t page_share_limit = 1000;

// The options as parsed, before any history is opened. For `page` and `export_file` the value "-"
// stands for standard output.
struct history_words {
    history_request request;
    // One of the values the command table gives --format, its default where none is given.
    std::string format;
    // `format` always holds a value, so this alone tells an explicit --format from the default;
    // --html and --export refuse only the explicit one.
    bool format_given = false;
    std::optional<std::string> page;
    // --export FILE and --as NAME.
    std::optional<std::string> export_file, export_format;
    // --import FILE.
    std::optional<std::string> import_file;
    // Whether an option other than --import was given.
    bool other_than_import = false;
};

// Thrown for options that are each well formed but do not go together, or a filter with nothing to
// look for. show_history turns it into the usage message and status 2.
class usage_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The day DATE, which the parser found to be one.
std::chrono::local_days day_named(const std::string& date) {
    // Keeps the day count and changes only its type, so 2024-03-01 stays 2024-03-01 with no zone
    // applied; the zone comes in later through start_of. The dereference relies on the parser
    // having accepted the date.
    return std::chrono::local_days(std::chrono::sys_days(*read_date(date)).time_since_epoch());
}

// The filter that the option `--artist`, `--album` or `--title` gives; none for another word.
const filter_field* filter_named(std::string_view option) {
    // The prefix is tested first, so substr(2) is never reached for a word too short for it.
    // "--artist" is compared as "artist".
    for (const auto& field : filter_fields)
        if (option.starts_with("--") && option.substr(2) == field.name) return &field;
    return nullptr;
}

// The default of the history command's option `name`, as the command table gives it.
std::string default_of(std::string_view name) {
    for (const auto& option : find_command("history")->options)
        if (option.name == name) return option.default_text;
    return {};
}

// Collects all options first and checks them afterwards, since options may come in any order:
// --limit may precede --plays, and --utc may follow --since.
history_words parse_words(const command_arguments& arguments) {
    history_words parsed;
    parsed.format = default_of("--format");
    history_request& request = parsed.request;
    std::optional<std::chrono::local_days> since, until;
    std::optional<std::int64_t> limit;
    for (const auto& given : arguments.options) {
        const std::string& option = given.option->name;
        const auto& values = given.values;
        if (option != "--import") parsed.other_than_import = true;
        if (option == "--by") {
            // Sections are added in the order the options were given, and a repeated option adds
            // another one.
            request.sections.push_back({*period_named(values[0]), std::nullopt, 0});
        } else if (option == "--top") {
            request.sections.push_back(
                {std::nullopt, *ranking_named(values[0]), std::stoll(values[1])});
        } else if (option == "--plays") {
            // Starts with the default limit; a --limit is applied after the loop, once all
            // sections are known.
            request.sections.push_back({std::nullopt, std::nullopt, default_play_limit, true});
        } else if (option == "--limit") {
            limit = std::stoll(values[0]);
        } else if (option == "--since") {
            request.since = values[0];
            since = day_named(values[0]);
        } else if (option == "--until") {
            request.until = values[0];
            until = day_named(values[0]);
        } else if (option == "--format") {
            parsed.format = values[0];
            parsed.format_given = true;
        } else if (const auto* field = filter_named(option)) {
            // The text is kept twice: as typed in filters_given, and folded in the range that
            // selects plays.
            request.filters_given.*field->text = values[0];
            request.range.filters.*field->text = folded_text(values[0]);
            // Tests the folded text, so input that is not empty but folds to nothing is refused as
            // well. The message quotes what was typed.
            if ((request.range.filters.*field->text)->empty())
                throw usage_error(option + " takes a text to look for, not \"" + values[0] + "\"");
        } else if (option == "--utc") {
            request.utc_asked = true;
        } else if (option == "--export") {
            parsed.export_file = values[0];
        } else if (option == "--as") {
            parsed.export_format = values[0];
        } else if (option == "--html") {
            parsed.page = values[0];
        } else if (option == "--import") {
            parsed.import_file = values[0];
        }
    }
    if (limit) {
        // Finds the first plays section, which also proves there is one. The loop below goes on
        // from there, so a --limit applies to every --plays given.
        auto plays = std::find_if(request.sections.begin(), request.sections.end(),
                                  [](const history_section& s) { return s.plays; });
        if (plays == request.sections.end()) throw usage_error("--limit goes with --plays");
        for (; plays != request.sections.end(); ++plays)
            if (plays->plays) plays->limit = *limit;
    }
    // Chosen only now because the days given by --since and --until begin at different instants in
    // different zones.
    request.zone = request.utc_asked ? shown_zone::utc() : shown_zone::local();
    // Both days are included: the range ends where the day after --until begins.
    if (since) request.range.since_utc = request.zone.start_of(*since);
    // The day is added to the calendar date before the conversion, so a day of 23 or 25 hours is
    // still covered whole. With --until 2024-03-31 the range ends at the start of 2024-04-01 in
    // the chosen zone.
    if (until) request.range.until_utc = request.zone.start_of(*until + std::chrono::days(1));
    // Compares calendar days, and equal days pass: they select that single day.
    if (since && until && *since > *until)
        throw usage_error("--since " + *request.since + " is after --until " + *request.until);
    if (parsed.page && parsed.format_given)
        throw usage_error("--html writes a page: it takes no --format");
    // No section at all is accepted here, because show_history then adds the one monthly table.
    if (parsed.format == "csv" && request.sections.size() > 1)
        throw usage_error("--format csv writes one table: give one --by or one --top");
    if (parsed.import_file && parsed.other_than_import)
        throw usage_error(
            "--import adds the plays of a file to the history: it takes no other "
            "option");
    if (parsed.export_format && !parsed.export_file) throw usage_error("--as goes with --export");
    // --since, --until and the filters are not refused: they narrow the range that export_to
    // passes on.
    if (parsed.export_file && (parsed.page || parsed.format_given || !request.sections.empty()))
        throw usage_error(
            "--export writes the plays as listens: it takes no --by, --top, --plays, --format or "
            "--html");
    return parsed;
}

// The page's charts need a period and the rankings they show; what was not asked for is added.
void complete_for_page(history_request& request) {
    auto has = [&](auto&& wanted) {
        for (const auto& section : request.sections)
            if (wanted(section)) return true;
        return false;
    };
    // Put at the front, before the rankings the user asked for; a period already asked for is kept
    // instead.
    if (!has([](const history_section& s) { return s.period.has_value(); }))
        request.sections.insert(request.sections.begin(), {history_period::month, std::nullopt, 0});
    const std::pair<history_ranking, std::int64_t> shown[] = {
        {history_ranking::artists, page_top_limit},
        {history_ranking::tracks, page_top_limit},
        {history_ranking::codecs, page_share_limit},
        {history_ranking::sample_rates, page_share_limit},
        {history_ranking::bit_depths, page_share_limit}};
    // A ranking already asked for keeps its own limit. With only a tracks ranking of 25 given,
    // tracks stays at 25 while artists is added with 10 and the three others with 1000.
    for (const auto& [ranking, limit] : shown)
        if (!has([&](const history_section& s) { return s.ranking == ranking; }))
            request.sections.push_back({std::nullopt, ranking, limit});
}

// "2 plays (1 with a start time out of range, 2 with seconds played out of range)"
std::string out_of_range_text(const plays_out_of_range& left_out) {
    // The columns need not add up to the number of plays, as one play can be out of range in both:
    // in the example above, 2 plays give 1 and 2. A column with a count of zero is left out.
    auto plays = [](std::int64_t count) {
        return std::to_string(count) + (count == 1 ? " play" : " plays");
    };
    std::string columns;
    auto column = [&](std::int64_t count, const char* what) {
        if (count == 0) return;
        columns += (columns.empty() ? "" : ", ") + std::to_string(count) + " with " + what +
                   " out of range";
    };
    column(left_out.start_times, "a start time");
    column(left_out.seconds_played, "seconds played");
    return plays(left_out.plays) + " (" + columns + ")";
}

// The terminal's width where standard output is a terminal wider than a table's own.
std::size_t table_width() {
    // A terminal narrower than text_width, or one that reports 0 columns, still gets text_width.
    // Redirected output gets it too, so a file does not depend on the window.
    winsize size{};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0)
        return std::max<std::size_t>(text_width, size.ws_col);
    return text_width;
}

// Writes the listens to `file` (standard output for "-"), counting the plays out of range into
// `left_out` in the same reading where it can, which `say_left_out` then says before anything
// else; returns the exit status.
int export_to(const history_database& database, const history_request& request,
              const std::string& file, host_output& output, std::ostream& out,
              plays_out_of_range& left_out, const std::function<void()>& say_left_out) {
    // A history_error is not caught here but passes to show_history; only failures to write the
    // named file are handled in this function.
    const history_range& range = request.range;
    exported_listens counts;
    auto said_left_out = [&] {
        // Where the export could not count the plays out of range itself, they are counted in a
        // separate reading before the message is given.
        if (!counts.counted_out_of_range) left_out = count_out_of_range(database);
        say_left_out();
    };
    if (file == "-") {
        counts = export_listens(database, range,
                                [&](std::string_view piece) { write_checked(out, piece); },
                                {.left_out = &left_out, .for_terminal = true});
        // Flushed before any message, so that the listens come out ahead of what is said about
        // them.
        out.flush();
    } else {
        try {
            replace_named_file(file, [&](const file_writer& write) {
                counts = export_listens(database, range, write, {.left_out = &left_out});
            });
        } catch (const file_error& failure) {
            // The plays out of range are reported even when the file could not be written, and
            // before the failure.
            said_left_out();
            output.message("standin: could not write the listens " + file + ": " + failure.what());
            return 1;
        }
    }
    said_left_out();
    // Plays without an artist are only mentioned; unlike plays out of range they do not change the
    // status.
    if (counts.without_artist > 0)
        output.message("standin: " + std::to_string(counts.without_artist) +
                       (counts.without_artist == 1
                            ? " counted play without an artist is not a listen: left out"
                            : " counted plays without an artist are not listens: left out"));
    return 0;
}

}  // namespace

// Looks only at whether --import is among the options, without checking the combination, so it is
// true even for words that parse_words goes on to refuse.
bool history_writes(const command_arguments& arguments) {
    return std::any_of(arguments.options.begin(), arguments.options.end(),
                       [](const auto& given) { return given.option->name == "--import"; });
}

int show_history(const std::filesystem::path& profile, const command_arguments& arguments,
                 host_output& output, std::ostream& out) {
    history_words parsed;
    try {
        parsed = parse_words(arguments);
    } catch (const usage_error& failure) {
        output.message(usage_message(find_command("history"), failure.what()));
        return usage_status;
    }
    // Leaves before the profile check and before the history is opened for reading; import_history
    // gets the profile and gives the status.
    if (parsed.import_file) return import_history(profile, *parsed.import_file, output, out);
    history_request& request = parsed.request;
    if (parsed.page) {
        complete_for_page(request);
    } else if (request.sections.empty()) {
        // The default view is one table by month. An export gets this section too, but export_to
        // uses only the range.
        request.sections.push_back({history_period::month, std::nullopt, 0});
    }

    if (!look_finds_profile(profile, "history", output)) return 1;

    history_database database(profile);
    const std::string shown = path_to_utf8(database.file());
    const std::string mended = "; the next command that plays keeps it aside and starts a new one";
    // Reports a failed read and gives the status to return. The hint about a new history is added
    // only for the kind `unusable`.
    auto unreadable = [&](const history_error& failure) {
        output.message("standin: cannot read the listening history " + shown + ": " +
                       failure.what() +
                       (failure.what_kind() == history_error::kind::unusable ? mended : ""));
        return 1;
    };
    plays_out_of_range left_out;
    // A list of plays alone, or of listens, counts them in its reading of the plays where it
    // can, and says so after it.
    const bool counted_by_list =
        !parsed.page &&
        (parsed.export_file || (request.sections.size() == 1 && request.sections.front().plays));
    // Every view of the command reads the same plays, although another standin writes meanwhile.
    std::optional<history_snapshot> snapshot;
    try {
        // When open_for_reading returns false, an empty history takes its place, so the steps
        // below have a database to query either way.
        if (!database.open_for_reading()) database.open_empty();
        // Taken before the count, so that the count and the views agree. It is declared outside
        // the try because it must last until the function returns.
        snapshot.emplace(database);
        if (!counted_by_list) left_out = count_out_of_range(database);
    } catch (const history_error& failure) {
        return unreadable(failure);
    }
    // If the count is left to the list, left_out is not filled in yet and its order flag says
    // nothing about this history, so no order is claimed.
    request.written_in_time_order = left_out.written_in_time_order && !counted_by_list;
    // Said once, before what is shown, which leaves them out; after a list that counted them.
    auto say_left_out = [&] {
        // Reads left_out through a reference, so a call made after the list was written sees the
        // numbers counted meanwhile.
        if (left_out.plays > 0)
            output.message("standin: the listening history " + shown + " holds " +
                           out_of_range_text(left_out) +
                           ", which no standin writes: left out of every view");
    };
    if (!counted_by_list) say_left_out();
    // Listens are in UTC whatever the zone; every other view shows times in the zone.
    if (request.zone.taken_for_utc() && !parsed.export_file)
        output.message("standin: TZ names the time zone \"" + request.zone.name() +
                       "\", which the system does not know: times are shown in UTC");
    if (parsed.export_file) {
        try {
            const int status = export_to(database, request, *parsed.export_file, output, out,
                                         left_out, say_left_out);
            // A failed export keeps its own status. After a successful one, plays left out still
            // give 1.
            return status != 0 ? status : left_out.plays > 0 ? 1 : 0;
        } catch (const history_error& failure) {
            return unreadable(failure);
        }
    }
    std::vector<history_table> tables;
    std::vector<hour_sums> hours;
    try {
        tables = history_tables(database, request, parsed.page ? &hours : nullptr);
        // The page is built as one string after this block. Holding the rows inside the try means
        // a history_error raised here ends the command before any of the page is written.
        if (parsed.page)
            for (auto& table : tables) hold_rows(table);
    } catch (const history_error& failure) {
        return unreadable(failure);
    }
    if (parsed.page) {
        const std::string page = history_page(request, tables, hours);
        if (*parsed.page == "-") {
            out << page;
            out.flush();
            return left_out.plays > 0 ? 1 : 0;
        }
        try {
            // The finished page is handed over as one run of bytes, so a failure to write is
            // reported here and not halfway through building it.
            replace_named_file(*parsed.page,
                               {reinterpret_cast<const std::uint8_t*>(page.data()), page.size()});
        } catch (const file_error& failure) {
            output.message("standin: could not write the page " + *parsed.page + ": " +
                           failure.what());
            return 1;
        }
        return left_out.plays > 0 ? 1 : 0;
    }
    // The plays' tables come from the history as they are written.
    try {
        // Null when the plays were already counted above, which tells the writer not to count them
        // again.
        plays_out_of_range* counted_here = counted_by_list ? &left_out : nullptr;
        bool counted = false;
        if (parsed.format == "csv") {
            // parse_words allows at most one section for CSV and the default supplies one where
            // none was given, so the first table is the one asked for.
            counted = write_history_csv(out, tables.front(), counted_here);
        } else if (parsed.format == "json") {
            counted = write_history_json(out, request, tables, counted_here);
        } else {
            counted = write_history_text(out, tables, table_width(), counted_here);
        }
        if (counted_by_list) {
            // A writer that returns false did not count in its own reading, so a separate count
            // fills left_out before the message.
            if (!counted) left_out = count_out_of_range(database);
            out.flush();
            say_left_out();
        }
    } catch (const history_error& failure) {
        // The tables are read while they are written, so part of the output may already be in the
        // stream; it is flushed to come out ahead of the error message.
        out.flush();
        return unreadable(failure);
    }
    out.flush();
    // Status 1 also follows a complete view if plays were left out of it: 2 such plays give 1,
    // none gives 0.
    return left_out.plays > 0 ? 1 : 0;
}

}  // namespace tallyscope::standin
