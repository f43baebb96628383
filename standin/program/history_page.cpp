/*
 * Renders listening-history tables as one HTML string: a block of absolutely placed SVG charts,
 * then the tables themselves. history_page picks the tables to chart and has a builder fill a
 * `chart` for each; chart_svg then wraps it in an svg element whose place follows from its index.
 * The builders put their drawings together from text_at, line and rect, which return markup and
 * escape the text they show, so callers hand them plain text. Nothing is kept between calls. Only
 * the rows held in a table are read, so a table that streams its rows has to go through hold_rows
 * first.
 */
#include "history_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "history_formats.h"
#include "unicode_text.h"

namespace tallyscope::standin {

namespace {

// These are both the units of each chart's viewBox and its size in CSS pixels, so on a wide page
// one drawing unit is one pixel.
constexpr int chart_width = 600, chart_height = 340;
// The style sheet below repeats header_height as 110px and depends on the widths too: two charts
// with their gap and margins take 20 + 600 + 20 + 600 + 20 = 1260 pixels, just over its 1259px
// limit for the narrow layout.
constexpr int chart_gap = 20, page_margin = 20, header_height = 110;
constexpr int plot_left = 80, plot_right = 24, plot_top = 48, plot_bottom = 56;
// Also sets the thickness of a bar, as the plot is divided by this number even when a ranking has
// fewer rows.
constexpr int bar_list_rows = 10;
// Data are drawn in colour, everything else in greys.
constexpr std::string_view bar_colour = "#1f6fd1";
constexpr std::string_view empty_cell_colour = "#eeeeee";
// Indexed by hour_sums::weekday, so Monday has to be 0 there.
constexpr std::array<std::string_view, 7> weekday_names = {"Mon", "Tue", "Wed", "Thu",
                                                           "Fri", "Sat", "Sun"};

// Makes text fit for element content and for attributes in double quotes. An apostrophe passes
// through unchanged, so don't put the result in a single-quoted attribute.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : on_one_line(text)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Coordinates and opacities are rounded to a tenth here. For opacities that means the shades of
// the hour chart come in steps of 0.1.
std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

// A step for axis ticks that gives about five of them up to `top`: 1, 2 or 5 times a power of 10.
double tick_step(double top) {
    // The logarithm below needs a positive number; an empty chart gets a step of 1.
    if (top <= 0) return 1;
    const double rough = top / 5;
    // The power of ten at or below the rough step. For a top of 12 the rough step is 2.4 and the
    // power 1; factors 1 and 2 are too small, so the step is 5.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (rough <= factor * power) return factor * power;
    // Reached when the rough step is over 5 times the power: a top of 37 gives 7.4, hence a step
    // of 10.
    return 10 * power;
}

// Whole values lose their decimal, so an axis reads 20 and not 20.0.
std::string tick_label(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, value == std::floor(value) ? "%.0f" : "%.1f", value);
    return buffer;
}

// `y` is the baseline of the text, which is why callers add about 4 to centre a label on a point.
// `extra` goes into the tag as it is: it must be finished markup that begins with a space.
std::string text_at(double x, double y, std::string_view text, std::string_view anchor = "start",
                    std::string_view extra = "") {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" +
           std::string(anchor) + "\"" + std::string(extra) + ">" + escaped(text) + "</text>";
}

std::string line(double x1, double y1, double x2, double y2, std::string_view colour = "#444") {
    return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
           "\" y2=\"" + number(y2) + "\" stroke=\"" + std::string(colour) + "\"/>";
}

// The title child makes browsers show `tip` when the pointer rests on the shape, which works
// without scripts. As in text_at, `extra` is raw markup with a leading space.
std::string rect(double x, double y, double width, double height, std::string_view fill,
                 std::string_view tip, std::string_view extra = "") {
    return "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) +
           "\" height=\"" + number(height) + "\" fill=\"" + std::string(fill) + "\"" +
           std::string(extra) + "><title>" + escaped(tip) + "</title></rect>";
}

// `title` is plain text that chart_svg escapes, while `body` and `legend` are finished SVG markup
// and are inserted unchanged.
struct chart {
    std::string title;
    std::string body;
    // What the colours mean, drawn under the title.
    std::string legend;
};

// The baseline of the legend, between the heading's at 24 and the top of the plot at 48.
constexpr double legend_y = 40;

// A swatch of the data's colour and what it stands for.
std::string swatch_legend(std::string_view meaning) {
    // The swatch starts 9 above the baseline and is 10 high, so it lines up with the text beside
    // it.
    return rect(plot_left, legend_y - 9, 10, 10, bar_colour, meaning) +
           text_at(plot_left + 14, legend_y, meaning, "start", " class=\"legend\"");
}

// What the margins leave of a chart: 600 - 80 - 24 = 496 wide and 340 - 48 - 56 = 236 high, with
// the x axis at y = 284.
constexpr double plot_width = chart_width - plot_left - plot_right;
constexpr double plot_height = chart_height - plot_top - plot_bottom;
constexpr double plot_bottom_y = chart_height - plot_bottom;

std::string no_plays() {
    return text_at(plot_left + plot_width / 2, plot_top + plot_height / 2, "no plays", "middle",
                   " fill=\"#666\"");
}

// The x axis from 0 at `left` to `top` at `left` + `span`, its ticks and its title.
std::string value_axis(double left, double span, double top, double step, std::string_view title) {
    std::string out = line(left, plot_bottom_y, left + span, plot_bottom_y);
    // `top` must be above zero, as each tick is divided by it. The extra thousandth of a step
    // keeps the last tick when repeated addition ends slightly above `top`.
    for (double tick = 0; tick <= top + step / 1000; tick += step) {
        const double x = left + tick / top * span;
        out += line(x, plot_bottom_y, x, plot_bottom_y + 5);
        out += text_at(x, plot_bottom_y + 18, tick_label(tick), "middle");
    }
    return out + text_at(left + span / 2, chart_height - 12, title, "middle");
}

// A step for counts: whole ones.
double count_step(double top) { return std::max(1.0, std::round(tick_step(top))); }

// Listening time per period as vertical bars, in hours.
chart period_chart(const history_table& table, const std::string& zone) {
    // The table must be one made for a period section, which first_table sees to when it is asked
    // for no ranking.
    const std::string period(period_name(*table.section.period));
    chart out{"Listening time per " + period, "", ""};
    std::vector<std::pair<std::string, double>> bars;
    // Relies on the column order of period_table: 0 is the period and 3 the time played. If that
    // order changes, std::get throws here for a cell that is not a double. The total is not among
    // the rows, so it gets no bar.
    for (const auto& row : table.rows)
        bars.emplace_back(cell_text(row[0], cell_kind::text), std::get<double>(row[3]));
    double most = 0;
    for (const auto& bar : bars) most = std::max(most, bar.second);
    // Hours, or minutes while no period holds two hours.
    const bool in_hours = most >= 2 * 3600;
    const double unit = in_hours ? 3600 : 60;
    // From here on `top` is in the chosen unit. With a longest period of 5400 seconds the axis is
    // in minutes and `top` is 90, which gives a step of 20 and, rounded up to whole steps, an axis
    // that ends at 100.
    double top = most / unit;
    const double step = count_step(top);
    // At least one step, so `top` is never zero and the divisions below hold even when nothing was
    // played.
    top = std::max(step, std::ceil(top / step) * step);
    std::string& body = out.body;
    body += line(plot_left, plot_top, plot_left, plot_bottom_y);
    for (double tick = 0; tick <= top + step / 1000; tick += step) {
        // SVG counts y downwards, so larger values are subtracted from the bottom of the plot.
        const double y = plot_bottom_y - tick / top * plot_height;
        body += line(plot_left - 5, y, plot_left, y);
        // No grid line at zero, where the axis itself is drawn further down.
        if (tick > 0) body += line(plot_left, y, plot_left + plot_width, y, "#e4e4e4");
        body += text_at(plot_left - 8, y + 4, tick_label(tick), "end");
    }
    out.legend = swatch_legend(std::string(in_hours ? "hours" : "minutes") + " played in the " +
                               period + ", every " + period + " from the first to the last");
    // The rotation is about the text's own position, which keeps the label at x = 18 beside the
    // middle of the plot.
    body += text_at(18, plot_top + plot_height / 2, in_hours ? "hours played" : "minutes played",
                    "middle",
                    " transform=\"rotate(-90 18 " + number(plot_top + plot_height / 2) + ")\"");
    body += line(plot_left, plot_bottom_y, plot_left + plot_width, plot_bottom_y);
    body += text_at(plot_left + plot_width / 2, chart_height - 12, period + " (" + zone + ")",
                    "middle");
    // Comes after the axes, so an empty chart still has its frame, and before the division by the
    // number of bars.
    if (bars.empty()) {
        body += no_plays();
        return out;
    }
    const double slot = plot_width / static_cast<double>(bars.size());
    // A sixth of the bars, rounded up, so that at most six labels share the axis. With 31 bars it
    // is 6, and bars 0, 6, 12, 18, 24 and 30 are labelled.
    const std::size_t label_every = std::max<std::size_t>(1, (bars.size() + 5) / 6);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const double height = bars[i].second / unit / top * plot_height;
        const double x = plot_left + slot * static_cast<double>(i);
        // A bar fills the middle 80% of its slot. With very many periods that falls below half a
        // pixel, and the lower limit of 0.5 keeps the bar visible.
        body +=
            rect(x + slot * 0.1, plot_bottom_y - height, std::max(slot * 0.8, 0.5), height,
                 bar_colour, bars[i].first + ": " + cell_text(bars[i].second, cell_kind::duration));
        if (i % label_every == 0)
            body += text_at(x + slot / 2, plot_bottom_y + 18, bars[i].first, "middle");
    }
    return out;
}

// Hours of the day across, weekdays down; the darker a cell, the more was played in it.
chart hour_chart(const std::vector<hour_sums>& hours, const std::string& zone) {
    chart out{"Listening by hour of day and weekday", "", ""};
    // From little to much, as the cells are shaded.
    for (int step = 0; step < 5; ++step)
        out.legend += rect(plot_left + 40 + step * 14, legend_y - 9, 12, 10, bar_colour,
                           "time played", " fill-opacity=\"" + number(0.2 + 0.2 * step) + "\"");
    // The five swatches start at 120 and end before 190, so "less" ends to the left of them at 116
    // and the other text begins at 192.
    out.legend += text_at(plot_left + 36, legend_y, "less", "end", " class=\"legend\"") +
                  text_at(plot_left + 40 + 5 * 14 + 2, legend_y, "more time played; grey: none",
                          "start", " class=\"legend\"");
    // Starts at zero, so hours without an entry are drawn as empty cells.
    std::array<std::array<double, 24>, 7> seconds{};
    double most = 0;
    for (const auto& cell : hours) {
        // The indexing is unchecked: weekday must be 0 to 6 and hour 0 to 23.
        seconds[static_cast<std::size_t>(cell.weekday)][static_cast<std::size_t>(cell.hour)] +=
            cell.seconds;
        most = std::max(most, cell.seconds);
    }
    std::string& body = out.body;
    // Each cell is about 20.7 by 33.7. The rectangles below are inset by 1 on each side, which
    // leaves a gap of 2 between neighbours.
    const double width = plot_width / 24, height = plot_height / 7;
    for (std::size_t day = 0; day < 7; ++day) {
        const double y = plot_top + height * static_cast<double>(day);
        body += text_at(plot_left - 8, y + height / 2 + 4, weekday_names[day], "end");
        for (std::size_t hour = 0; hour < 24; ++hour) {
            const double x = plot_left + width * static_cast<double>(hour);
            const double value = seconds[day][hour];
            // Reads like "Tue 14:00: 1:05:09".
            const std::string tip = std::string(weekday_names[day]) + " " + std::to_string(hour) +
                                    ":00: " + cell_text(value, cell_kind::duration);
            if (value <= 0 || most <= 0) {
                body += rect(x + 1, y + 1, width - 2, height - 2, empty_cell_colour, tip);
            } else {
                // Opacity runs from 0.2 to 1, so that an hour with very little play still differs
                // from the background. Half of the busiest hour's time gives 0.2 + 0.8 * 0.5 =
                // 0.6.
                body += rect(x + 1, y + 1, width - 2, height - 2, bar_colour, tip,
                             " fill-opacity=\"" + number(0.2 + 0.8 * value / most) + "\"");
            }
        }
    }
    // Every third hour is labelled; the added half centres the number under its cell.
    for (int hour = 0; hour < 24; hour += 3)
        body += text_at(plot_left + width * (hour + 0.5), plot_bottom_y + 18, std::to_string(hour),
                        "middle");
    body += text_at(plot_left + plot_width / 2, chart_height - 12, "hour of day (" + zone + ")",
                    "middle");
    body += text_at(18, plot_top + plot_height / 2, "weekday", "middle",
                    " transform=\"rotate(-90 18 " + number(plot_top + plot_height / 2) + ")\"");
    // The grey grid stays, with the message drawn over it.
    if (hours.empty()) body += no_plays();
    return out;
}

// Returns the number of columns when the key is not found. bar_list_chart uses the result as an
// index without a check, so its `value_key` must name a column of the table.
std::size_t column_of(const history_table& table, std::string_view key) {
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        if (table.columns[c].key == key) return c;
    return table.columns.size();
}

// The first rows of a ranking as horizontal bars of `value_key` (plays or share), labelled with
// the ranking's name column.
chart bar_list_chart(const history_table& table, std::string title, std::string_view value_key,
                     std::string_view axis_title, std::string_view unit) {
    chart out{std::move(title), "", swatch_legend(axis_title)};
    const std::size_t value_column = column_of(table, value_key);
    // The kind of the column settles the scale. Shares always run to 100 in steps of 20, so charts
    // of different rankings can be compared by eye; counts get an axis that fits the longest bar.
    const bool shares = table.columns[value_column].kind == cell_kind::share;
    const std::size_t rows = std::min<std::size_t>(table.rows.size(), bar_list_rows);
    double top = shares ? 100 : 0;
    // Share cells hold a double or nothing, so this loop leaves their top at 100. For counts with
    // 37 as the largest the step is 10 and the axis ends at 40.
    for (std::size_t r = 0; r < rows; ++r)
        if (const auto* count = std::get_if<std::int64_t>(&table.rows[r][value_column]))
            top = std::max(top, static_cast<double>(*count));
    const double step = shares ? 20 : count_step(top);
    top = std::max(step, std::ceil(top / step) * step);
    // The labels take the first part of the plot.
    const double left = plot_left + 80;
    // The 40 kept free on the right is room for the value written after a bar that reaches the end
    // of the axis. 376 units remain for the bars.
    const double span = plot_width - 80 - 40;
    std::string& body = out.body;
    body += value_axis(left, span, top, step, axis_title);
    body += line(left, plot_top, left, plot_bottom_y);
    if (rows == 0) {
        body += no_plays();
        return out;
    }
    const double height = plot_height / bar_list_rows;
    for (std::size_t r = 0; r < rows; ++r) {
        const auto& row = table.rows[r];
        const double y = plot_top + height * static_cast<double>(r);
        // Column 1 is the one after the rank, which ranking_table fills with the name of the
        // group. A missing name gets no unit: "44100 Hz", but plain "(unknown)".
        std::string label = cell_text(row[1], table.columns[1].kind, "(unknown)");
        if (!std::holds_alternative<std::monostate>(row[1])) label += std::string(unit);
        // Only the label beside the axis is shortened; the tip below has the full one.
        const std::string shown = fitted_to_width(label, 20);
        const auto& cell = row[value_column];
        // A share is missing when the ranking has no time played; it draws as zero and is written
        // as "-". A count must be present, or std::get throws.
        const double value =
            shares ? (std::holds_alternative<double>(cell) ? std::get<double>(cell) : 0)
                   : static_cast<double>(std::get<std::int64_t>(cell));
        const std::string value_text = cell_text(cell, table.columns[value_column].kind);
        body += text_at(left - 6, y + height / 2 + 4, shown, "end");
        const double width = top > 0 ? value / top * span : 0;
        // A bar is at least one pixel wide, so a row with zero can still be seen and pointed at.
        body += rect(left, y + height * 0.15, std::max(width, 1.0), height * 0.7, bar_colour,
                     label + ": " + value_text);
        body += text_at(left + std::max(width, 1.0) + 4, y + height / 2 + 4, value_text, "start",
                        " fill=\"#333\"");
    }
    return out;
}

// Charts fill two columns row by row. Index 3 is the second column of the second row: left = 20 +
// 620 = 640 and top = 110 + 360 = 470.
std::string chart_svg(const chart& drawn, int index) {
    const int left = page_margin + (index % 2) * (chart_width + chart_gap);
    const int top = header_height + (index / 2) * (chart_height + chart_gap);
    // Later elements are painted over earlier ones, so the white background has to come first.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" role=\"img\" viewBox=\"0 0 " +
           std::to_string(chart_width) + " " + std::to_string(chart_height) + "\" width=\"" +
           std::to_string(chart_width) + "\" height=\"" + std::to_string(chart_height) +
           "\" data-left=\"" + std::to_string(left) + "\" data-top=\"" + std::to_string(top) +
           "\" style=\"left:" + std::to_string(left) + "px;top:" + std::to_string(top) +
           "px\"><title>" + escaped(drawn.title) + "</title>" +
           "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\" stroke=\"#cccccc\"/>" +
           text_at(chart_width / 2.0, 24, drawn.title, "middle", " class=\"heading\"") +
           drawn.legend + drawn.body + "</svg>\n";
}

// Each row needs a cell for every column, as cells are looked up by column number without a check.
std::string table_html(const history_table& table, std::size_t index) {
    std::string out = "<h2>" + escaped(table.title) +
                      "</h2>\n<div class=\"wide\"><table id=\"table-" + std::to_string(index) +
                      "\">\n<thead><tr>";
    // The same test on for_reading is made for the cells in row_html; if the two differ, headings
    // no longer stand above their values.
    for (const auto& column : table.columns)
        if (column.for_reading)
            out += std::string(column.kind == cell_kind::text ? "<th>" : "<th class=\"n\">") +
                   escaped(column.heading) + "</th>";
    out += "</tr></thead>\n<tbody>\n";
    auto row_html = [&](const history_cells& row, std::string_view tag) {
        std::string html = "<tr>";
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const auto& column = table.columns[c];
            if (!column.for_reading) continue;
            html += "<" + std::string(tag) +
                    (column.kind == cell_kind::text ? "" : " class=\"n\"") + ">" +
                    escaped(cell_text(row[c], column.kind, "(unknown)")) + "</" + std::string(tag) +
                    ">";
        }
        return html + "</tr>\n";
    };
    for (const auto& row : table.rows) out += row_html(row, "td");
    out += "</tbody>\n";
    // Only period tables fill in a total; for the others it is empty and there is no footer.
    if (!table.total.empty()) out += "<tfoot>\n" + row_html(table.total, "td") + "</tfoot>\n";
    return out + "</table></div>\n";
}

// Without a ranking this looks for the first table by period. The pointer refers into `tables`,
// and is null when there is no match. A ranking asked for twice is charted once, from its first
// table, while both tables are still listed.
const history_table* first_table(const std::vector<history_table>& tables,
                                 std::optional<history_ranking> ranking) {
    for (const auto& table : tables)
        if (ranking ? table.section.ranking == ranking : table.section.period.has_value())
            return &table;
    return nullptr;
}

// In the narrow layout the charts become static blocks, so the left and top in their style
// attributes have no effect. The height of the charts block is also set in a style attribute, and
// only !important can override that.
constexpr std::string_view style = R"css(
body { margin: 0; font-family: sans-serif; color: #222; background: #fff; }
.charts { position: relative; }
.charts header { position: absolute; left: 20px; top: 0; height: 110px; overflow: hidden; }
h1 { font-size: 22px; margin: 16px 0 6px; }
header p { margin: 2px 0; color: #555; font-size: 13px; }
svg.chart { position: absolute; font-size: 12px; }
svg.chart .heading { font-size: 15px; font-weight: bold; }
.tables { padding: 0 20px 40px; }
h2 { font-size: 16px; margin: 28px 0 8px; }
table { border-collapse: collapse; font-size: 13px; }
th, td { padding: 3px 10px; border-bottom: 1px solid #ddd; text-align: left; }
th.n, td.n { text-align: right; font-variant-numeric: tabular-nums; }
tfoot td { font-weight: bold; }
svg.chart .legend { font-size: 11px; fill: #444; }
.wide { overflow-x: auto; }
@media (max-width: 1259px) {
  .charts { height: auto !important; padding: 0 8px; }
  .charts header { position: static; height: auto; }
  svg.chart { position: static; display: block; width: 100%; max-width: 600px; height: auto;
              margin: 0 0 12px; }
  .tables { padding: 0 8px 24px; }
}
)css";

}  // namespace

// The order of the charts is fixed, whatever the order of the tables: the period, the hours, then
// the rankings listed below. The hour chart is there even when `hours` is empty.
std::string history_page(const history_request& request, const std::vector<history_table>& tables,
                         const std::vector<hour_sums>& hours) {
    std::vector<chart> charts;
    if (const auto* periods = first_table(tables, std::nullopt))
        charts.push_back(period_chart(*periods, request.zone.name()));
    charts.push_back(hour_chart(hours, request.zone.name()));
    struct shown_ranking {
        history_ranking ranking;
        std::string_view title, value, axis, unit;
    };
    // `value` must be the key of a column that ranking_table makes. A ranking without an entry
    // here, such as albums, is shown as a table only.
    constexpr shown_ranking rankings[] = {
        {history_ranking::codecs, "Codecs by share of time played", "share_percent",
         "% of time played", ""},
        {history_ranking::sample_rates, "Sample rates by share of time played", "share_percent",
         "% of time played", " Hz"},
        {history_ranking::bit_depths, "Bit depths by share of time played", "share_percent",
         "% of time played", " bits"},
        {history_ranking::artists, "Top artists by plays", "plays", "plays", ""},
        {history_ranking::tracks, "Top tracks by plays", "plays", "plays", ""},
    };
    for (const auto& shown : rankings)
        if (const auto* table = first_table(tables, shown.ranking))
            charts.push_back(bar_list_chart(*table, std::string(shown.title), shown.value,
                                            shown.axis, shown.unit));

    // Rounded up, so an odd last chart gets a row of its own: 7 charts make 4 rows and a height of
    // 110 + 4 * 360 = 1550.
    const int chart_rows = static_cast<int>((charts.size() + 1) / 2);
    const int charts_height = header_height + chart_rows * (chart_height + chart_gap);
    // The policy has to allow inline styles, as both the style element and the style attributes of
    // the charts depend on them. The empty data: icon keeps browsers from asking for a favicon.
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; img-src data:\">\n"
        "<link rel=\"icon\" href=\"data:,\">\n"
        "<title>Listening history, " +
        escaped(range_text(request)) + "</title>\n<style>" + std::string(style) +
        "</style>\n</head>\n<body>\n<div class=\"charts\" style=\"height:" +
        std::to_string(charts_height) + "px\">\n<header><h1>Listening history, " +
        escaped(range_text(request)) + "</h1>\n<p>standin history " +
        escaped(request_words(request)) + "</p>\n<p>" +
        (request.zone.is_utc() ? std::string("Times are UTC")
                               : "Times are local time, " + escaped(request.zone.name())) +
        "; a play belongs to the hour it started in.</p></header>\n";
    for (std::size_t i = 0; i < charts.size(); ++i)
        page += chart_svg(charts[i], static_cast<int>(i));
    page += "</div>\n<div class=\"tables\">\n";
    for (std::size_t i = 0; i < tables.size(); ++i) page += table_html(tables[i], i);
    return page + "</div>\n</body>\n</html>\n";
}

}  // namespace tallyscope::standin
