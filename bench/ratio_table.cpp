#include "ratio_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history_benchmarks.h"
#include "play_benchmarks.h"
#include "report_benchmarks.h"
#include "report_index.h"
#include "standin_benchmarks.h"

namespace tallyscope::bench {

namespace {

// `time_sum`: the times per iteration of several benchmarks, added up and multiplied by `scale`.
enum class figure_kind { none, time, byte_rate, counter, time_sum };

struct figure {
    figure_kind kind = figure_kind::none;
    std::string benchmark;
    std::string counter;  // a counter's name
    std::string unit;     // what a counter's value is shown in
    std::string note;     // a counter of bytes shown beside the figure, if any
    std::vector<std::string> summed = {};
    double scale = 1;
};

figure time_of(std::string benchmark, std::string note = {}) {
    return {figure_kind::time, std::move(benchmark), {}, {}, std::move(note)};
}
figure rate_of(std::string benchmark) {
    return {figure_kind::byte_rate, std::move(benchmark), {}, {}, {}};
}
figure counter_of(std::string benchmark, std::string_view counter, std::string unit) {
    return {figure_kind::counter, std::move(benchmark), std::string(counter), std::move(unit), {}};
}
figure time_sum_of(std::vector<std::string> benchmarks, double scale) {
    return {figure_kind::time_sum, {}, {}, {}, {}, std::move(benchmarks), scale};
}

// The target applies to the ratio when the line has a limit, else to the figure itself.
enum class rule { at_most, at_least, shown };

struct table_row {
    std::string path;
    figure measured;
    figure limit;
    rule check;
    double target;
};

void add_report_rows(std::vector<table_row>& rows) {
    for (std::uint32_t index = 0; index < report_count; ++index) {
        const auto at = [index](std::uint32_t value) {
            return time_of(report_benchmark_name(index, value), std::string(console_bytes));
        };
        rows.push_back({"report " + std::string(report_table[index].menu_name) +
                            " (counters at 4294967295, vs at 0)",
                        at(report_counter_values[1]), at(report_counter_values[0]), rule::shown,
                        0});
    }
}

void add_play_rows(std::vector<table_row>& rows);

void add_standin_rows(std::vector<table_row>& rows) {
    const auto standin = [](std::string counter, std::string unit) {
        return counter_of(std::string(standin_benchmark), counter, std::move(unit));
    };
    for (const standin_span& span : standin_spans)
        rows.push_back({"stand-in, virtual " + std::string(span.name) +
                            " (host s per wall s, start and quit left out)",
                        standin(span_rate_counter(span), "host s/s"),
                        {},
                        rule::shown,
                        0});
    // Linear cost: a virtual second between the month and the year costs what one between the
    // day and the month costs.
    const auto& [day, month, year] = standin_spans;
    rows.push_back({"stand-in, cost growth: month to year, vs day to month (host s per wall s)",
                    standin(marginal_rate_counter(month, year), "host s/s"),
                    standin(marginal_rate_counter(day, month), "host s/s"), rule::at_least, 0.8});
    rows.push_back({"stand-in, virtual year (wall seconds, whole run)",
                    standin(std::string(longest_span_wall_seconds), "s"),
                    {},
                    rule::at_most,
                    2.0});
    rows.push_back({"stand-in, virtual year (CPU seconds, one thread)",
                    standin(std::string(longest_span_cpu_seconds), "s"),
                    {},
                    rule::shown,
                    0});
    // The host's whole cost of the year's seconds against what the module does in them: a tick
    // and a playback-time notification each second, the notification through the module's edge
    // as the host calls it.
    const auto year_seconds = static_cast<double>(year.seconds);
    rows.push_back(
        {"stand-in, virtual year's seconds (CPU s, start and quit left out), vs the "
         "module's tick and playback time for them",
         standin(std::string(longest_span_own_cpu_seconds), "s"),
         time_sum_of({"tick", "playback_time_through_edge"}, year_seconds), rule::at_most, 2.0});
}

void add_play_rows(std::vector<table_row>& rows) {
    const auto play_count = [](std::size_t files, std::string_view counter, std::string unit) {
        return counter_of(play_benchmark(files), counter, std::move(unit));
    };
    rows.push_back(
        {"play, 2,000 files (FLAC, MP3, Vorbis, WAV; CPU s), vs TagLib alone reading them",
         time_of(play_benchmark(play_file_count)), time_of(play_limit_benchmark(play_file_count)),
         rule::at_most, 1.2});
    // The listening history's row per track is measured with it; its target is its own.
    rows.push_back({"play, 2,000 files, listening history written (CPU s), vs TagLib alone",
                    time_of(play_with_history_benchmark(play_file_count)),
                    time_of(play_limit_benchmark(play_file_count)), rule::shown, 0});
    rows.push_back({"play, 100,000 files (files per s), vs 2,000 files",
                    play_count(play_scale_file_count, files_per_second, "files/s"),
                    play_count(play_file_count, files_per_second, "files/s"), rule::at_least, 0.8});
    rows.push_back({"play, 100,000 files (peak resident memory)",
                    play_count(play_scale_file_count, peak_resident_mb, "MB"),
                    {},
                    rule::at_most,
                    64});
    rows.push_back({"refusing 1 GiB that is no audio, named .mp3 (per file)",
                    time_of(std::string(refuse_benchmark)),
                    {},
                    rule::at_most,
                    0.005});
    rows.push_back({"reading 2,000 files, TagLib's accurate reading (play's) vs its fast one",
                    time_of(std::string(exact_read_benchmark)),
                    time_of(std::string(estimated_read_benchmark)), rule::shown, 0});
    rows.push_back({"reading 2,000 files, files whose length or bitrate the two readings differ on",
                    counter_of(std::string(exact_read_benchmark), files_differing, "files"),
                    {},
                    rule::shown,
                    0});
}

void add_history_rows(std::vector<table_row>& rows) {
    const auto journal = [](std::string_view counter) {
        return counter_of(std::string(journal_benchmark), counter, "s");
    };
    rows.push_back({"history: play of " + std::to_string(journal_files) +
                        " files with the journal, vs --no-history (wall s)",
                    journal(with_journal_seconds), journal(without_journal_seconds), rule::at_most,
                    1.05});
    for (const auto& query : history_queries) {
        const std::string benchmark = history_query_benchmark(query);
        rows.push_back({"history " + std::string(query.words) + ", 1,000,000 rows (wall s)",
                        counter_of(benchmark, query_wall_seconds, "s"),
                        {},
                        rule::at_most,
                        1.0});
        rows.push_back({"history " + std::string(query.words) + ", 1,000,000 rows (CPU s)",
                        counter_of(benchmark, query_cpu_seconds, "s"),
                        {},
                        rule::shown,
                        0});
    }
    rows.push_back({"history --html, 1,000,000 rows (wall s)",
                    counter_of(std::string(page_benchmark), query_wall_seconds, "s"),
                    {},
                    rule::shown,
                    0});
    rows.push_back({"history --html, 1,000,000 rows (page size)",
                    counter_of(std::string(page_benchmark), page_bytes, "B"),
                    {},
                    rule::at_most,
                    2.0 * 1024 * 1024});
}

std::vector<table_row> table_rows() {
    std::vector<table_row> rows{
        {"tick (per call)", time_of("tick"), time_of("tick_limit_adding_procedure"), rule::at_most,
         1.2},
        {"playback time notification (per call, vs a handler adding to a double)",
         time_of("playback_time"), time_of("playback_time_limit_adding_handler"), rule::at_most,
         1.2},
        {"new track (per track, vs its 22 host calls)", time_of("new_track"),
         time_of("new_track_limit_host_calls"), rule::at_most, 1.2},
        {"restore, real store (vs memcpy)", rate_of("restore_real_store"),
         rate_of("restore_real_store_limit_memcpy"), rule::shown, 0},
        {"restore, 64 MiB of 4 KiB unknown records (vs memcpy)", rate_of("restore_unknown_64mib"),
         rate_of("restore_unknown_64mib_limit_memcpy"), rule::at_least, 0.5},
        {"save, heap allocations per save after the first",
         counter_of("save", "allocations_per_save", "allocs"),
         {},
         rule::at_most,
         0},
    };
    add_report_rows(rows);
    add_standin_rows(rows);
    add_play_rows(rows);
    add_history_rows(rows);
    return rows;
}

std::string printf_text(const char* format, double value, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, format, value, unit);
    return text;
}

std::string number_text(double value, const std::string& unit) {
    const char* format = value >= 1000 ? "%.0f%s" : value >= 10 ? "%.1f%s" : "%.2f%s";
    return printf_text(format, value, "") + (unit.empty() ? "" : " " + unit);
}

// Two decimals, or three significant digits for a ratio far below 1.
std::string ratio_text(double ratio) {
    return printf_text(ratio >= 0.1 ? "%.2f%s" : "%.3g%s", ratio, "");
}

std::string time_text(double seconds) {
    struct scale {
        double below;
        double factor;
        const char* unit;
    };
    constexpr std::array<scale, 4> scales{
        {{1e-6, 1e9, " ns"}, {1e-3, 1e6, " us"}, {1, 1e3, " ms"}, {1e300, 1, " s"}}};
    const auto& s = *std::find_if(scales.begin(), scales.end(),
                                  [seconds](const scale& c) { return seconds < c.below; });
    return printf_text("%.2f%s", seconds * s.factor, s.unit);
}

std::string rate_text(double bytes_per_second) {
    constexpr double gib = 1024.0 * 1024.0 * 1024.0;
    if (bytes_per_second >= gib) return printf_text("%.2f%s", bytes_per_second / gib, " GiB/s");
    return printf_text("%.1f%s", bytes_per_second / (1024.0 * 1024.0), " MiB/s");
}

std::optional<double> counter_value(const measured& m, const std::string& name) {
    const auto counter = m.counters.find(name);
    if (counter == m.counters.end()) return std::nullopt;
    return counter->second;
}

std::optional<double> value_of(const figure& f, const measurements& results) {
    if (f.kind == figure_kind::time_sum) {
        double sum = 0;
        for (const auto& part : f.summed) {
            const auto found = results.find(part);
            if (found == results.end()) return std::nullopt;
            sum += found->second.seconds_per_iteration;
        }
        return sum * f.scale;
    }
    const auto found = results.find(f.benchmark);
    if (found == results.end()) return std::nullopt;
    const measured& m = found->second;
    switch (f.kind) {
        case figure_kind::time:
            return m.seconds_per_iteration;
        case figure_kind::byte_rate:
            return counter_value(m, "bytes_per_second");
        case figure_kind::counter:
            return counter_value(m, f.counter);
        case figure_kind::time_sum:
        case figure_kind::none:
            break;
    }
    return std::nullopt;
}

std::string bare_figure_text(const figure& f, double value) {
    switch (f.kind) {
        case figure_kind::time:
        case figure_kind::time_sum:
            return time_text(value);
        case figure_kind::byte_rate:
            return rate_text(value);
        case figure_kind::counter:
            return number_text(value, f.unit);
        case figure_kind::none:
            break;
    }
    return "-";
}

std::string target_text(const table_row& row) {
    if (row.check == rule::shown) return "-";
    const char* sign = row.check == rule::at_most ? "<= " : ">= ";
    // Without a limit a time is a target in its own unit.
    if (row.limit.kind == figure_kind::none && row.measured.kind == figure_kind::time)
        return sign + time_text(row.target);
    const std::string target = sign + printf_text("%.2f%s", row.target, "");
    // Without a limit the target is a figure, in the figure's unit.
    const bool in_unit = row.limit.kind == figure_kind::none && !row.measured.unit.empty();
    return in_unit ? target + " " + row.measured.unit : target;
}

struct table_line {
    std::array<std::string, 6> cells;
    bool failed = false;
};

std::string figure_text(const figure& f, double value, const measurements& results) {
    std::string text = bare_figure_text(f, value);
    if (f.note.empty()) return text;
    const auto note = counter_value(results.at(f.benchmark), f.note);
    return note ? text + " (" + printf_text("%.0f%s", *note, " B") + ")" : text;
}

table_line line_of(const table_row& row, const measurements& results) {
    table_line line;
    line.cells[0] = row.path;
    line.cells[4] = target_text(row);
    const auto measured = value_of(row.measured, results);
    const bool has_limit = row.limit.kind != figure_kind::none;
    const auto limit = has_limit ? value_of(row.limit, results) : std::optional<double>(0);
    if (!measured || !limit) {
        line.cells[1] = line.cells[2] = line.cells[3] = "-";
        line.cells[5] = "not run";
        return line;
    }
    line.cells[1] = figure_text(row.measured, *measured, results);
    line.cells[2] = has_limit ? figure_text(row.limit, *limit, results) : "-";
    const double compared = has_limit ? *measured / *limit : *measured;
    line.cells[3] = has_limit ? ratio_text(compared) : "-";
    if (row.check == rule::shown) {
        line.cells[5] = "info";
        return line;
    }
    const bool met = row.check == rule::at_most ? compared <= row.target : compared >= row.target;
    line.cells[5] = met ? "pass" : "FAIL";
    line.failed = !met;
    return line;
}

}  // namespace

bool print_ratio_table(std::ostream& out, const measurements& results) {
    std::vector<table_line> lines{
        {{"hot path", "measured", "limit (same run)", "ratio", "target", "result"}}};
    for (const table_row& row : table_rows()) lines.push_back(line_of(row, results));

    std::array<std::size_t, 6> widths{};
    for (const auto& line : lines)
        for (std::size_t i = 0; i < widths.size(); ++i)
            widths[i] = std::max(widths[i], line.cells[i].size());
    bool passed = true;
    out << '\n';
    for (const auto& line : lines) {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            out << line.cells[i];
            if (i + 1 < widths.size())
                out << std::string(widths[i] - line.cells[i].size() + 2, ' ');
        }
        out << '\n';
        passed = passed && !line.failed;
    }
    return passed;
}

}  // namespace tallyscope::bench
