#include "history_command.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <string_view>
#include <utility>

#include "durable_file.h"
#include "history_export.h"
#include "history_formats.h"
#include "history_page.h"
#include "profile_look.h"
#include "sqlite_statement.h"
#include "text_conversions.h"
#include "unicode_text.h"

namespace tallyscope::standin {

namespace {

constexpr int usage_status = 2;
constexpr std::int64_t page_top_limit = 10;
// The page shows every codec, sample rate and bit depth: there are never this many.
constexpr std::int64_t page_share_limit = 1000;

enum class history_format { text, csv, json };
constexpr std::string_view format_names[] = {"text", "csv", "json"};

struct history_words {
    history_request request;
    history_format format = history_format::text;
    bool format_given = false;
    std::optional<std::string> page;
    // --export FILE and --as NAME.
    std::optional<std::string> export_file, export_format;
};

// The formats that --export writes.
constexpr std::string_view export_formats[] = {"listenbrainz"};

class usage_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The day DATE: exactly YYYY-MM-DD, a day of the calendar.
std::chrono::local_days day_named(const std::string& date, std::string_view option) {
    bool shaped = date.size() == 10;
    for (std::size_t i = 0; shaped && i < date.size(); ++i)
        shaped = i == 4 || i == 7 ? date[i] == '-' : is_digit(date[i]);
    auto number = [&](std::size_t from, std::size_t size) {
        unsigned value = 0;
        for (std::size_t i = from; i < from + size; ++i)
            value = value * 10 + static_cast<unsigned>(date[i] - '0');
        return value;
    };
    using namespace std::chrono;
    const year_month_day parsed =
        shaped ? year_month_day{std::chrono::year(static_cast<int>(number(0, 4))),
                                std::chrono::month(number(5, 2)), std::chrono::day(number(8, 2))}
               : year_month_day{};
    if (!shaped || !parsed.ok())
        throw usage_error(std::string(option) + " takes a date as YYYY-MM-DD, not " + date);
    return local_days(sys_days(parsed).time_since_epoch());
}

std::int64_t number_of_rows(const std::string& word, std::string_view option, std::int64_t least) {
    std::int64_t number = 0;
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, number);
    if (error != std::errc() || stop != end || number < least || number > 1000000)
        throw usage_error(std::string(option) + " takes a number of rows from " +
                          std::to_string(least) + " to 1000000, not " + word);
    return number;
}

// The filter that the option `--artist`, `--album` or `--title` gives; none for another word.
const filter_field* filter_named(std::string_view option) {
    for (const auto& field : filter_fields)
        if (option.starts_with("--") && option.substr(2) == field.name) return &field;
    return nullptr;
}

template <class Named>
auto named(Named find, const std::string& word, std::string_view option, std::string_view choices) {
    const auto found = find(word);
    if (!found)
        throw usage_error(std::string(option) + " takes " + std::string(choices) + ", not " + word);
    return *found;
}

history_words parse_words(std::span<const std::string> words) {
    history_words parsed;
    history_request& request = parsed.request;
    std::optional<std::chrono::local_days> since, until;
    std::optional<std::int64_t> limit;
    for (std::size_t next = 0; next < words.size(); ++next) {
        const std::string& word = words[next];
        const std::size_t equals = word.find('=');
        const std::string option = word.substr(0, equals);
        std::optional<std::string> attached;
        if (word.starts_with("--") && equals != std::string::npos)
            attached = word.substr(equals + 1);
        auto value = [&](std::string_view what) {
            if (attached) return *std::exchange(attached, std::nullopt);
            if (next + 1 >= words.size()) throw usage_error(option + " needs " + std::string(what));
            return words[++next];
        };
        if (option == "--by") {
            request.sections.push_back(
                {named(period_named, value("a period"), option, "day, week, month or year"),
                 std::nullopt, 0});
        } else if (option == "--top") {
            const auto ranking = named(ranking_named, value("what to rank"), option,
                                       "tracks, artists, albums, codecs, samplerates or bitdepths");
            request.sections.push_back(
                {std::nullopt, ranking, number_of_rows(value("a number"), option, 1)});
        } else if (option == "--plays" && !attached) {
            request.sections.push_back({std::nullopt, std::nullopt, default_play_limit, true});
        } else if (option == "--limit") {
            limit = number_of_rows(value("a number"), option, 0);
        } else if (option == "--since") {
            request.since = value("a date");
            since = day_named(*request.since, option);
        } else if (option == "--until") {
            request.until = value("a date");
            until = day_named(*request.until, option);
        } else if (option == "--format") {
            const std::string name = value("a format");
            std::size_t i = 0;
            while (i < std::size(format_names) && format_names[i] != name) ++i;
            if (i == std::size(format_names))
                throw usage_error("--format takes text, csv or json, not " + name);
            parsed.format = static_cast<history_format>(i);
            parsed.format_given = true;
        } else if (const auto* field = filter_named(option)) {
            const std::string text = value("a text");
            request.filters_given.*field->text = text;
            request.range.filters.*field->text = folded_text(text);
            if ((request.range.filters.*field->text)->empty())
                throw usage_error(option + " takes a text to look for, not \"" + text + "\"");
        } else if (option == "--utc" && !attached) {
            request.utc_asked = true;
        } else if (option == "--export") {
            parsed.export_file = value("a file");
            if (parsed.export_file->empty())
                throw usage_error("--export takes a file's name, not nothing");
        } else if (option == "--as") {
            parsed.export_format = value("a format");
            if (std::find(std::begin(export_formats), std::end(export_formats),
                          *parsed.export_format) == std::end(export_formats))
                throw usage_error("--as takes listenbrainz, not " + *parsed.export_format);
        } else if (option == "--html") {
            parsed.page = value("a file");
            if (parsed.page->empty()) throw usage_error("--html takes a file's name, not nothing");
        } else {
            throw usage_error("history: unknown option " + word);
        }
        if (attached) throw usage_error(option + " takes one value");
    }
    if (limit) {
        auto plays = std::find_if(request.sections.begin(), request.sections.end(),
                                  [](const history_section& s) { return s.plays; });
        if (plays == request.sections.end()) throw usage_error("--limit goes with --plays");
        for (; plays != request.sections.end(); ++plays)
            if (plays->plays) plays->limit = *limit;
    }
    request.zone = request.utc_asked ? shown_zone::utc() : shown_zone::local();
    // Both days are included: the range ends where the day after --until begins.
    if (since) request.range.since_utc = request.zone.start_of(*since);
    if (until) request.range.until_utc = request.zone.start_of(*until + std::chrono::days(1));
    if (since && until && *since > *until)
        throw usage_error("--since " + *request.since + " is after --until " + *request.until);
    if (parsed.page && parsed.format_given)
        throw usage_error("--html writes a page: it takes no --format");
    if (parsed.export_format && !parsed.export_file) throw usage_error("--as goes with --export");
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
    if (!has([](const history_section& s) { return s.period.has_value(); }))
        request.sections.insert(request.sections.begin(), {history_period::month, std::nullopt, 0});
    const std::pair<history_ranking, std::int64_t> shown[] = {
        {history_ranking::artists, page_top_limit},
        {history_ranking::tracks, page_top_limit},
        {history_ranking::codecs, page_share_limit},
        {history_ranking::sample_rates, page_share_limit},
        {history_ranking::bit_depths, page_share_limit}};
    for (const auto& [ranking, limit] : shown)
        if (!has([&](const history_section& s) { return s.ranking == ranking; }))
            request.sections.push_back({std::nullopt, ranking, limit});
}

// The terminal's width where standard output is a terminal wider than a table's own.
std::size_t table_width() {
    winsize size{};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0)
        return std::max<std::size_t>(text_width, size.ws_col);
    return text_width;
}

// Writes the listens to `file` (standard output for "-"); returns the exit status.
int export_to(const history_database& database, const history_range& range, const std::string& file,
              host_output& output, std::ostream& out) {
    exported_listens counts;
    if (file == "-") {
        counts = export_listens(database, range, [&](std::string_view piece) { out << piece; });
        out.flush();
    } else {
        try {
            replace_named_file(file, [&](const file_writer& write) {
                counts = export_listens(database, range, write);
            });
        } catch (const file_error& failure) {
            output.message("standin: could not write the listens " + file + ": " + failure.what());
            return 1;
        }
    }
    if (counts.without_artist > 0)
        output.message("standin: " + std::to_string(counts.without_artist) +
                       (counts.without_artist == 1
                            ? " counted play without an artist is not a listen: left out"
                            : " counted plays without an artist are not listens: left out"));
    return 0;
}

}  // namespace

int show_history(const std::filesystem::path& profile, std::span<const std::string> words,
                 host_output& output, std::ostream& out) {
    history_words parsed;
    try {
        parsed = parse_words(words);
    } catch (const usage_error& failure) {
        output.message("standin: " + std::string(failure.what()) + " (see standin --help)");
        return usage_status;
    }
    history_request& request = parsed.request;
    if (parsed.page) {
        complete_for_page(request);
    } else if (request.sections.empty()) {
        request.sections.push_back({history_period::month, std::nullopt, 0});
    }
    if (parsed.format == history_format::csv && request.sections.size() != 1) {
        output.message("standin: --format csv writes one table: give one --by or one --top");
        return usage_status;
    }

    if (!look_finds_profile(profile, "history", output)) return 1;

    history_database database(profile);
    const std::string shown = path_to_utf8(database.file());
    const std::string mended = "; the next command that plays keeps it aside and starts a new one";
    try {
        if (!database.open_for_reading()) database.open_empty();
    } catch (const history_error& failure) {
        output.message("standin: cannot read the listening history " + shown + ": " +
                       failure.what() +
                       (failure.what_kind() == history_error::kind::unusable ? mended : ""));
        return 1;
    }
    auto unreadable = [&](const sqlite_error& failure) {
        output.message("standin: cannot read the listening history " + shown + ": " +
                       (failure.damaged() ? "damaged: " : "") + failure.what() +
                       (failure.damaged() ? mended : ""));
        return 1;
    };
    if (parsed.export_file) {
        try {
            return export_to(database, request.range, *parsed.export_file, output, out);
        } catch (const sqlite_error& failure) {
            return unreadable(failure);
        }
    }
    std::vector<history_table> tables;
    std::vector<hour_sums> hours;
    try {
        tables = history_tables(database, request);
        if (parsed.page) hours = listen_by_hour(database, request.range, request.zone);
    } catch (const sqlite_error& failure) {
        return unreadable(failure);
    }

    if (parsed.page) {
        const std::string page = history_page(request, tables, hours);
        if (*parsed.page == "-") {
            out << page;
            out.flush();
            return 0;
        }
        try {
            replace_named_file(*parsed.page,
                               {reinterpret_cast<const std::uint8_t*>(page.data()), page.size()});
        } catch (const file_error& failure) {
            output.message("standin: could not write the page " + *parsed.page + ": " +
                           failure.what());
            return 1;
        }
        return 0;
    }
    switch (parsed.format) {
        case history_format::text:
            out << history_as_text(tables, table_width());
            break;
        case history_format::csv:
            out << history_as_csv(tables.front());
            break;
        case history_format::json:
            out << history_as_json(request, tables);
            break;
    }
    out.flush();
    return 0;
}

}  // namespace tallyscope::standin
