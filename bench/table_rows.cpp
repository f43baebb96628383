/*
 * Builds the list of table lines once, on first use, and looks up targets in it. One function for
 * each group of lines appends to the same vector, so the order of the calls and of the appends is
 * the order of the list. A benchmark can feed several lines, each reading another of its figures,
 * so a line is found by benchmark and figure together. Both names must be spelled as the benchmark
 * gives them to target_of, or it gets no limit.
 */
#include "table_rows.h"

#include <cstdint>

#include "figure_names.h"
#include "follow_benchmarks.h"
#include "history_benchmarks.h"
#include "play_benchmarks.h"
#include "report_benchmarks.h"
#include "report_index.h"
#include "standin_benchmarks.h"

namespace tallyscope::bench {

namespace {

constexpr target at_most(double value) { return {rule::at_most, value}; }
constexpr target at_least(double value) { return {rule::at_least, value}; }
// The default rule is rule::shown, for which verdict_of returns info whatever the figures are, so
// such a line can neither pass nor fail.
constexpr target shown{};

// A line judged by its ratio to a floor. The goal limits that ratio, while the unit is for the two
// figures shown beside it; the unit text can stay empty unless the unit is shown_as::number.
table_row paired(std::string path, std::string benchmark, shown_as unit, target goal,
                 std::string unit_text = {}) {
    return {std::move(path),           std::move(benchmark),
            std::string(ratio_figure), unit,
            std::move(unit_text),      goal};
}

// A line judged by one named figure without a floor, so the goal is in the figure's own unit:
// seconds, MB, percent or a count.
table_row figure(std::string path, std::string benchmark, std::string_view name, shown_as unit,
                 std::string unit_text, target goal) {
    return {
        std::move(path), std::move(benchmark), std::string(name), unit, std::move(unit_text), goal};
}

void add_module_rows(std::vector<table_row>& rows) {
    // The limit is on path over floor: with a floor of 100 ns a tick may take 115 ns.
    rows.push_back(paired("tick (per call), vs a procedure adding its second through one pointer",
                          "tick", shown_as::time, at_most(1.15)));
    rows.push_back(paired("playback time notification (per call), vs a handler adding to a double",
                          "playback_time", shown_as::time, at_most(1.15)));
    rows.push_back(paired("new track (per track), vs its 22 host calls", "new_track",
                          shown_as::time, at_most(1.15)));
    rows.push_back(paired("restore, real store (per restore), vs memcpy of its bytes",
                          "restore_real_store", shown_as::time, shown));
    // A time ratio of 2 is a rate of half memcpy's.
    rows.push_back(paired("restore, 64 MiB of 4 KiB unknown records, vs memcpy of its bytes",
                          "restore_unknown_64mib", shown_as::time, at_most(2.0)));
    // Passes only when the third quartile is 0. If half the figures were 1 and half 0, the
    // quartiles would be 0 and 1, which is noisy and not a failure.
    rows.push_back(figure("save, heap allocations per save after the first", "save",
                          "allocations_per_save", shown_as::number, "allocs", at_most(0)));
    // The index picks both the label and the benchmark name, so a report added within report_count
    // gets its line here and its benchmark alike.
    for (std::uint32_t index = 0; index < report_count; ++index)
        rows.push_back(paired("report " + std::string(report_table[index].menu_name) +
                                  " (counters at 4294967295, vs at 0)",
                              report_benchmark_name(index), shown_as::time, shown));
}

void add_standin_rows(std::vector<table_row>& rows) {
    for (const standin_span& span : standin_spans)
        rows.push_back(figure(
            "stand-in, virtual " + std::string(span.name) + ": host s per CPU s of the wait alone",
            standin_span_benchmark(span), host_seconds_per_cpu_second, shown_as::number, "host s/s",
            shown));
    // The ratio is of rates, where more is better, hence at_least: if a day runs at 1000 host
    // seconds per CPU second, a year must reach 800, which is 1.25 times the cost per second.
    rows.push_back(paired("stand-in, cost growth: a year's host s per CPU s, vs a day's",
                          std::string(standin_growth_benchmark), shown_as::number, at_least(0.8),
                          "host s/s"));
    // Here the module's own work is the floor, so the host may add up to 30% to it.
    rows.push_back(
        paired("stand-in, virtual year's seconds (CPU per second), vs the module's tick "
               "and playback time",
               std::string(standin_year_seconds_benchmark), shown_as::time, at_most(1.3)));
    rows.push_back(figure("stand-in, `run` of a virtual year, the whole program (CPU s)",
                          std::string(standin_year_run_benchmark), cpu_seconds, shown_as::time, {},
                          at_most(2.0)));
}

void add_play_rows(std::vector<table_row>& rows) {
    // The file counts in these labels are plain text and don't follow play_file_count or
    // play_scale_file_count.
    rows.push_back(paired("play, 2,000 files, journal on (CPU s), vs a bare TagLib loop over them",
                          play_benchmark(play_file_count), shown_as::time, at_most(1.15)));
    rows.push_back(paired("play, 2,000 files, --no-history (CPU s), vs a bare TagLib loop",
                          play_without_history_benchmark(play_file_count), shown_as::time, shown));
    // This line and the next read the same benchmark, one its ratio and the other its peak memory.
    // Files per CPU second is a rate, so the larger run may be at most 5% slower by it.
    rows.push_back(paired("play, 100,000 files (files per CPU s), vs 2,000 files",
                          play_benchmark(play_scale_file_count), shown_as::number, at_least(0.95),
                          "files/s"));
    rows.push_back(figure("play, 100,000 files (peak resident memory)",
                          play_benchmark(play_scale_file_count), peak_resident_mb, shown_as::number,
                          "MB", at_most(64)));
    // The limit is in seconds, so 5 ms of processor time for a file.
    rows.push_back(figure("refusing 1 GiB that is no audio, named .mp3 (CPU per file)",
                          std::string(refuse_benchmark), cpu_seconds, shown_as::time, {},
                          at_most(0.005)));
    rows.push_back(paired("reading 2,000 files, TagLib's accurate reading (play's) vs its fast one",
                          std::string(read_styles_benchmark), shown_as::time, shown));
    rows.push_back(figure("reading 2,000 files, files whose length or bitrate the two differ on",
                          std::string(read_styles_benchmark), files_differing, shown_as::number,
                          "files", shown));
}

void add_history_rows(std::vector<table_row>& rows) {
    // Taken from the constant, so that the labels follow a change of the number of files.
    const std::string files = std::to_string(journal_files);
    rows.push_back(
        paired("history: play of " + files + " files, the journal (wall s), vs --no-history",
               std::string(journal_wall_benchmark), shown_as::time, at_most(1.05)));
    rows.push_back(
        paired("history: play of " + files + " files, the journal (CPU s), vs --no-history",
               std::string(journal_cpu_benchmark), shown_as::time, at_most(1.15)));
    // Each query gives four lines from a single benchmark. Only the CPU seconds and the peak
    // memory have limits; the ratio to SQLite and the wall time are for information.
    for (const auto& query : history_queries) {
        const std::string benchmark = history_query_benchmark(query);
        const std::string words = "history " + std::string(query.words) + ", 1,000,000 rows";
        rows.push_back(
            figure(words + " (CPU s)", benchmark, cpu_seconds, shown_as::time, {}, at_most(1.0)));
        rows.push_back(paired(words + " (CPU s), vs SQLite's reading of every play", benchmark,
                              shown_as::time, shown));
        rows.push_back(
            figure(words + " (wall s)", benchmark, wall_seconds, shown_as::time, {}, shown));
        rows.push_back(figure(words + " (peak resident memory)", benchmark, peak_resident_mb,
                              shown_as::number, "MB", at_most(64)));
    }
    const std::string page = std::string(page_benchmark);
    rows.push_back(figure("history --html, 1,000,000 rows (CPU s)", page, cpu_seconds,
                          shown_as::time, {}, at_most(2.0)));
    rows.push_back(
        paired("history --html, 1,000,000 rows (CPU s), vs SQLite's reading of every "
               "play",
               page, shown_as::time, shown));
    rows.push_back(figure("history --html, 1,000,000 rows (wall s)", page, wall_seconds,
                          shown_as::time, {}, shown));
    // The limit is in bytes, so 2,000,000 of them.
    rows.push_back(figure("history --html, 1,000,000 rows (page size)", page, page_bytes,
                          shown_as::number, "B", at_most(2e6)));
    const std::string import = std::string(import_benchmark);
    // Of the three import lines only the wall time can fail the run.
    rows.push_back(figure("history --import, 1,000,000 listens into a new profile (wall s)", import,
                          wall_seconds, shown_as::time, {}, at_most(30.0)));
    rows.push_back(figure("history --import, 1,000,000 listens into a new profile (CPU s)", import,
                          cpu_seconds, shown_as::time, {}, shown));
    rows.push_back(figure("history --import, 1,000,000 listens (peak resident memory)", import,
                          peak_resident_mb, shown_as::number, "MB", shown));
}

void add_follow_rows(std::vector<table_row>& rows) {
    const std::string idle(follow_idle_benchmark);
    // The figure is already a percentage, so 1.0 is a hundredth of a core and not a whole one.
    rows.push_back(figure("follow, idle beside a playing mpv (share of one core)", idle,
                          core_share_percent, shown_as::number, "%", at_most(1.0)));
    rows.push_back(figure("follow, idle beside a playing mpv (peak resident memory)", idle,
                          peak_resident_mb, shown_as::number, "MB", at_most(16)));
    const std::string flood(follow_flood_benchmark);
    rows.push_back(figure("follow, under a flood of signals (wall s until `send` is answered)",
                          flood, send_seconds, shown_as::time, {}, at_most(1.0)));
    // The suffix makes this another figure of the same benchmark, with its own key, so the limit
    // of the line above doesn't apply to it.
    rows.push_back(figure("follow, under a flood of signals (the slowest answer of `send`)", flood,
                          std::string(send_seconds) + std::string(most_suffix), shown_as::time, {},
                          shown));
    rows.push_back(figure("follow, under a flood of signals (peak resident memory)", flood,
                          peak_resident_mb, shown_as::number, "MB", at_most(32)));
}

std::vector<table_row> made_rows() {
    std::vector<table_row> rows;
    add_module_rows(rows);
    add_standin_rows(rows);
    add_play_rows(rows);
    add_history_rows(rows);
    add_follow_rows(rows);
    return rows;
}

}  // namespace

const std::vector<table_row>& table_rows() {
    // Built at the first call and kept until the program ends, so references to its rows stay
    // good. Nothing may change the list afterwards.
    static const std::vector<table_row> rows = made_rows();
    return rows;
}

target target_of(std::string_view benchmark, std::string_view figure) {
    // The first line that matches both names wins, so a second line with the same pair would never
    // give its goal. For "tick" and the default figure this finds at_most(1.15).
    for (const table_row& row : table_rows())
        if (row.benchmark == benchmark && row.figure == figure) return row.goal;
    return shown;
}

}  // namespace tallyscope::bench
