#include <algorithm>
#include <numeric>

#include "history_formats.h"
#include "unicode_text.h"

namespace tallyscope::standin {

namespace {

constexpr std::size_t gap = 2;
// A text column is narrowed down to this at most, to let the table fit.
constexpr std::size_t narrowest_text = 8;
constexpr std::string_view unknown = "(unknown)";

void add_cell(std::string& line, const std::string& text, std::size_t width, bool right) {
    const std::string shown = fitted_to_width(text, width);
    const std::string padding(width - display_width(shown), ' ');
    line += right ? padding + shown : shown + padding;
}

std::string table_text(const history_table& table, std::size_t line_width) {
    std::vector<std::size_t> shown;
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        if (table.columns[c].for_reading) shown.push_back(c);
    std::vector<history_cells> rows = table.rows;
    if (!table.total.empty()) rows.push_back(table.total);
    std::vector<std::vector<std::string>> texts;
    for (const auto& row : rows) {
        std::vector<std::string> line;
        for (const auto c : shown)
            line.push_back(on_one_line(cell_text(row[c], table.columns[c].kind, unknown)));
        texts.push_back(std::move(line));
    }
    std::vector<std::size_t> widths;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        std::size_t width = display_width(table.columns[shown[i]].heading);
        for (const auto& line : texts) width = std::max(width, display_width(line[i]));
        widths.push_back(width);
    }
    // The widest text column gives up a character at a time until the table fits.
    auto total_width = [&] {
        return std::accumulate(widths.begin(), widths.end(), std::size_t{0}) +
               gap * (widths.size() - 1);
    };
    while (total_width() > line_width) {
        std::size_t widest = widths.size();
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (table.columns[shown[i]].kind == cell_kind::text &&
                table.columns[shown[i]].may_narrow && widths[i] > narrowest_text &&
                (widest == widths.size() || widths[i] > widths[widest]))
                widest = i;
        if (widest == widths.size()) break;
        --widths[widest];
    }

    auto line_of = [&](auto&& text_at) {
        std::string line;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (i) line.append(gap, ' ');
            add_cell(line, text_at(i), widths[i], table.columns[shown[i]].kind != cell_kind::text);
        }
        line.erase(line.find_last_not_of(' ') + 1);
        return line + "\n";
    };
    std::string out = on_one_line(table.title) + "\n\n";
    out += line_of([&](std::size_t i) { return std::string(table.columns[shown[i]].heading); });
    if (table.rows.empty()) out += "(no plays)\n";
    for (const auto& line : texts) out += line_of([&](std::size_t i) { return line[i]; });
    return out;
}

}  // namespace

std::string on_one_line(std::string_view text) {
    std::string line(text);
    for (char& byte : line)
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) byte = ' ';
    return line;
}

std::string history_as_text(const std::vector<history_table>& tables, std::size_t width) {
    std::string out;
    for (const auto& table : tables) {
        if (!out.empty()) out += "\n";
        out += table_text(table, width);
    }
    return out;
}

}  // namespace tallyscope::standin
