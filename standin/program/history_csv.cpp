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

std::string record(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + fields[i];
    return out + std::string(record_end);
}

}  // namespace

std::string history_as_csv(const history_table& table) {
    std::vector<std::string> header;
    for (const auto& column : table.columns) {
        if (!column.for_data) continue;
        if (column.kind == cell_kind::duration) header.emplace_back("seconds_played");
        header.emplace_back(column.key);
    }
    std::string out = record(header);
    auto add_row = [&](const history_cells& row) {
        std::vector<std::string> fields;
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            if (table.columns[c].for_data) add_fields(fields, row[c], table.columns[c].kind);
        out += record(fields);
    };
    for (const auto& row : table.rows) add_row(row);
    if (!table.total.empty()) add_row(table.total);
    return out;
}

}  // namespace tallyscope::standin
