#include "history_formats.h"

namespace tallyscope::standin {

namespace {

constexpr std::string_view record_end = "\r\n";

// The first characters that make a spreadsheet take a cell for a formula.
constexpr std::string_view formula_starts = "=+-@\t\r";

// A field at the end of `out`, in quotes when it holds a comma, a quote or a line break, its
// quotes doubled. Text that a spreadsheet would run as a formula is quoted behind an apostrophe,
// which makes it text.
void add_csv_field(std::string& out, std::string_view text, bool guarded) {
    const bool formula =
        guarded && !text.empty() && formula_starts.find(text.front()) != std::string_view::npos;
    if (!formula && text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += formula ? "\"'" : "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// A cell's fields at the end of `out`, each after a comma unless it is the record's first:
// seconds as a number, and beside them as H:MM:SS; a share without its percent sign; nothing as
// an empty field.
void add_fields(std::string& out, bool first, const history_cell& cell, cell_kind kind) {
    if (!first) out += ',';
    const bool missing = std::holds_alternative<std::monostate>(cell);
    if (kind == cell_kind::duration) {
        if (missing) {
            out += ',';
            return;
        }
        out += std::to_string(whole_seconds(std::get<double>(cell)));
        out += ',';
        out += cell_text(cell, kind);
        return;
    }
    if (missing) return;
    if (const auto* text = std::get_if<std::string>(&cell)) {
        add_csv_field(out, *text, kind == cell_kind::text);
        return;
    }
    std::string text = cell_text(cell, kind);
    if (kind == cell_kind::share) text.pop_back();
    add_csv_field(out, text, kind == cell_kind::text);
}

}  // namespace

void write_history_csv(std::ostream& out, const history_table& table) {
    piece_writer pieces(out);
    bool first = true;
    for (const auto& column : table.columns) {
        if (!column.for_data) continue;
        if (!first) pieces.text() += ',';
        first = false;
        if (column.kind == cell_kind::duration) pieces.text() += "seconds_played,";
        pieces.text() += column.key;
    }
    pieces.text() += record_end;
    // The fields of a group's cells (a play's track), made once for each group.
    std::vector<std::vector<std::string>> group_fields;
    auto add_row = [&](const history_cells& row, std::size_t group) {
        std::string& record = pieces.text();
        bool first_field = true;
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const history_column& column = table.columns[c];
            if (!column.for_data) continue;
            const bool first_here = first_field;
            first_field = false;
            if (group == no_group || !column.of_group) {
                add_fields(record, first_here, row[c], column.kind);
                continue;
            }
            if (group_fields.size() <= group) group_fields.resize(group + 1);
            auto& made = group_fields[group];
            if (made.size() <= c) made.resize(c + 1);
            // A group's fields are kept with the comma before them, which the first has none of.
            if (made[c].empty()) add_fields(made[c], false, row[c], column.kind);
            record.append(made[c], first_here ? 1 : 0);
        }
        record += record_end;
        pieces.row_done();
    };
    visit_rows(table, true, add_row);
    if (!table.total.empty()) add_row(table.total, no_group);
}

}  // namespace tallyscope::standin
