/*
 * Prints the benchmarks' recorded spreads as an aligned text table and tells whether no line
 * failed its target. Every table row becomes a line of eight ready-made texts plus a verdict,
 * whether or not its benchmark ran. All lines are built before the first is printed, because the
 * column widths depend on the longest text. The small text functions choose units and precision,
 * and the measured value, its quartiles and its target go through the same ones, so that they read
 * alike.
 */
#include "ratio_table.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "table_rows.h"

namespace tallyscope::bench {

namespace {

// The format must take a double and then a string, in that order; callers without a unit pass an
// empty one. Text beyond 63 characters is cut off.
std::string printf_text(const char* format, double value, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, format, value, unit);
    return text;
}

std::string number_text(double value) {
    // Larger values get fewer decimals: 1234.6 shows as 1235, 12.34 as 12.3 and 1.234 as 1.23.
    const char* format = value >= 1000 ? "%.0f%s" : value >= 10 ? "%.1f%s" : "%.2f%s";
    return printf_text(format, value, "");
}

// Two decimals, or three significant digits for a ratio far below 1.
std::string ratio_text(double ratio) {
    // Two decimals would show 0.00123 as 0.00; three significant digits keep it readable. Zero
    // itself stays 0.00.
    return printf_text(ratio >= 0.1 || ratio == 0 ? "%.2f%s" : "%.3g%s", ratio, "");
}

// Picks the first scale whose bound lies above the value: 0.0025 is not below 1e-3 but is below 1,
// so it shows as 2.50 ms. The bounds must stay in rising order, and the search counts on a figure
// below 1e300 to find an entry.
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

std::string value_text(const table_row& row, double value) {
    switch (row.unit) {
        case shown_as::time:
            return time_text(value);
        case shown_as::byte_rate:
            // The figure is in bytes per second: 3145728 shows as 3.0 MiB/s.
            return printf_text("%.1f%s", value / (1024.0 * 1024.0), " MiB/s");
        case shown_as::number:
            break;
    }
    return number_text(value) + (row.unit_text.empty() ? "" : " " + row.unit_text);
}

// A row judged by its ratio is one that run_pairs measured, with path and floor counters beside
// it.
bool has_floor(const table_row& row) { return row.figure == ratio_figure; }

// The ratio's or the figure's text, as the target's value is shown.
std::string judged_text(const table_row& row, double value) {
    return has_floor(row) ? ratio_text(value) : value_text(row, value);
}

std::string target_text(const table_row& row) {
    // A figure that is merely shown has no limit to print.
    if (row.goal.check == rule::shown) return "-";
    return (row.goal.check == rule::at_most ? "<= " : ">= ") + judged_text(row, row.goal.value);
}

// The heading, the indices in line_of and the verdict's place in counts_text all rely on this
// number and order of columns.
constexpr std::size_t columns = 8;
using cells = std::array<std::string, columns>;

struct table_line {
    cells texts;
    std::optional<verdict> judged;  // nothing when the line was not run
};

table_line line_of(const table_row& row, const measurements& results) {
    // Starts as a complete "not run" line, so that the early returns below, for a missing
    // benchmark or a missing figure, leave something printable.
    table_line line{{row.path, "-", "-", "-", "-", "-", target_text(row), "not run"}, {}};
    const auto found = results.find(row.benchmark);
    if (found == results.end()) return line;
    const auto judged = recorded_spread(found->second, row.figure);
    if (!judged) return line;
    if (has_floor(row)) {
        const auto path = recorded_spread(found->second, path_figure);
        const auto floor = recorded_spread(found->second, floor_figure);
        line.texts[1] = path ? value_text(row, path->median) : "-";
        line.texts[2] = floor ? value_text(row, floor->median) : "-";
        line.texts[3] = ratio_text(judged->median);
    } else {
        line.texts[1] = value_text(row, judged->median);
    }
    // One figure has no range to show; quartiles use the target's format, so the two can be
    // compared by eye.
    line.texts[4] = judged->count > 1
                        ? judged_text(row, judged->q1) + " - " + judged_text(row, judged->q3)
                        : "-";
    line.texts[5] = std::to_string(judged->count);
    line.judged = verdict_of(*judged, row.goal);
    line.texts[7] = std::string(verdict_word(*line.judged));
    return line;
}

std::string counts_text(const std::vector<table_line>& lines) {
    std::map<std::string, std::size_t> counts;
    // Counts by the printed word, so the words listed below must match those of verdict_word and
    // line_of. A word that did not occur gets a zero from the map.
    for (const auto& line : lines) ++counts[line.texts[7]];
    std::string text = "verdicts:";
    for (const char* word : {"pass", "FAIL", "noisy", "info", "not run"}) {
        // The colon is still the last character before the first count, which therefore follows a
        // space and the others a comma: "verdicts: 3 pass, 0 FAIL, ...".
        text += std::string(text.back() == ':' ? " " : ", ") + std::to_string(counts[word]) + " " +
                word;
    }
    return text;
}

}  // namespace

bool print_ratio_table(std::ostream& out, const measurements& results) {
    std::vector<table_line> lines;
    for (const table_row& row : table_rows()) lines.push_back(line_of(row, results));
    const cells heading{
        "hot path", "measured (median)", "floor (median)", "ratio", "spread (IQR)", "n", "target",
        "verdict"};

    std::array<std::size_t, columns> widths{};
    for (std::size_t i = 0; i < columns; ++i) widths[i] = heading[i].size();
    for (const auto& line : lines)
        for (std::size_t i = 0; i < columns; ++i)
            widths[i] = std::max(widths[i], line.texts[i].size());
    const auto print = [&](const cells& texts) {
        for (std::size_t i = 0; i < columns; ++i) {
            out << texts[i];
            // The widths cover the longest text of each column, so the subtraction cannot wrap
            // below zero. The last column goes without padding, which avoids trailing spaces.
            if (i + 1 < columns) out << std::string(widths[i] - texts[i].size() + 2, ' ');
        }
        out << '\n';
    };
    out << '\n';
    print(heading);
    bool passed = true;
    for (const auto& line : lines) {
        print(line.texts);
        // A line that was not run holds no verdict, and an empty optional differs from fail, so it
        // does not spoil the result; nor does a noisy one.
        passed = passed && line.judged != verdict::fail;
    }
    out << counts_text(lines) << '\n';
    return passed;
}

}  // namespace tallyscope::bench
