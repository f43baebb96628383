#include "history_formats.h"

namespace tallyscope::standin {

namespace {

constexpr std::string_view record_end = "\r\n";

// The first characters that make a spreadsheet take a cell for a formula.
constexpr std::string_view formula_starts = "=+-@\t\r";

// A field in quotes when it holds a comma, a quote or a line break, its quotes doubled. Text that
// a spreadsheet would run as a formula is quoted behind an apostrophe, which makes it text.
std::string csv_field(const std::string& text, bool guarded) {
    const bool formula =
        guarded && !text.empty() && formula_starts.find(text.front()) != std::string_view::npos;
    if (!formula && text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = formula ? "\"'" : "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// A cell's fields: seconds as a number, and beside them as H:MM:SS; a share without its percent
// sign; nothing as an empty field.
void add_fields(std::vector<std::string>& fields, const history_cell& cell, cell_kind kind) {
    const bool missing = std::holds_alternative<std::monostate>(cell);
    if (kind == cell_kind::duration) {
        fields.push_back(missing ? "" : std::to_string(whole_seconds(std::get<double>(cell))));
        fields.push_back(missing ? "" : cell_text(cell, kind));
        return;
    }
    std::string text = missing ? "" : cell_text(cell, kind);
    if (kind == cell_kind::share && !missing) text.pop_back();
    fields.push_back(csv_field(text, kind == cell_kind::text));
}

void add_record(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        out += fields[i];
    }
    out += record_end;
}

}  // namespace

void write_history_csv(std::ostream& out, const history_table& table) {
    piece_writer pieces(out);
    std::vector<std::string> header;
    for (const auto& column : table.columns) {
        if (!column.for_data) continue;
        if (column.kind == cell_kind::duration) header.emplace_back("seconds_played");
        header.emplace_back(column.key);
    }
    add_record(pieces.text(), header);
    // The fields of a group's cells (a play's track), made once for each group.
    std::vector<std::vector<std::string>> group_fields;
    std::vector<std::string> fields;
    auto add_row = [&](const history_cells& row, std::size_t group) {
        fields.clear();
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const history_column& column = table.columns[c];
            if (!column.for_data) continue;
            if (group == no_group || !column.of_group) {
                add_fields(fields, row[c], column.kind);
                continue;
            }
            if (group_fields.size() <= group) group_fields.resize(group + 1);
            auto& made = group_fields[group];
            if (made.size() <= c) made.resize(c + 1);
            if (made[c].empty()) {
                std::vector<std::string> own;
                add_fields(own, row[c], column.kind);
                for (std::size_t i = 0; i < own.size(); ++i) made[c] += (i ? "," : "") + own[i];
            }
            fields.push_back(made[c]);
        }
        add_record(pieces.text(), fields);
        pieces.row_done();
    };
    visit_rows(table, true, add_row);
    if (!table.total.empty()) add_row(table.total, no_group);
}

}  // namespace tallyscope::standin
