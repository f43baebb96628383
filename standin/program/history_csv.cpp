#include <algorithm>
#include <charconv>

#include "history_formats.h"
#include "terminal_text.h"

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
    const bool special = std::any_of(text.begin(), text.end(), [](char c) {
        return c == ',' || c == '"' || c == '\r' || c == '\n';
    });
    if (!formula && !special) {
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

// Every play of a list, as add_row() below writes rows: each play's own fields straight from it,
// those of its track made once for each track, with the comma before each, checked for the
// terminal with them.
bool add_plays(piece_writer& pieces, const history_table& table, plays_out_of_range* left_out) {
    std::vector<std::string> track_fields;
    std::string made;
    return table.plays({.left_out = left_out}, [&](const play_cells& play) {
        std::string& record = pieces.checked_text();
        bool first = true;
        bool in_track = false;
        for (const history_column& column : table.columns) {
            if (!column.for_data) continue;
            const bool first_here = first;
            first = false;
            if (column.of_group) {
                if (in_track) continue;
                in_track = true;
                const std::size_t number = play.play().track->number;
                if (track_fields.size() <= number) track_fields.resize(number + 1);
                std::string& fields = track_fields[number];
                if (fields.empty()) {
                    made.clear();
                    bool first_of_track = first_here;
                    for (const history_column& of_track : table.columns) {
                        if (!of_track.for_data || !of_track.of_group) continue;
                        add_fields(made, first_of_track, play.cell(of_track.field), of_track.kind);
                        first_of_track = false;
                    }
                    fields = text_for_terminal(made, terminal_layout::lines);
                }
                record += fields;
                continue;
            }
            in_track = false;
            if (!first_here) record += ',';
            switch (column.kind) {
                case cell_kind::duration: {
                    char whole[24];
                    record.append(whole, std::to_chars(whole, whole + sizeof whole,
                                                       whole_seconds(play.seconds()))
                                             .ptr);
                    record += ',';
                    append_duration(record, play.seconds());
                    break;
                }
                case cell_kind::count: {
                    char count[24];
                    record.append(
                        count,
                        std::to_chars(count, count + sizeof count, play.count(column.field)).ptr);
                    break;
                }
                case cell_kind::text: {
                    const std::string_view text = play.text(column.field);
                    if (column.field != play_field::source) {
                        // A time in ISO 8601 is never quoted: digits, dashes, colons, T, Z
                        // and a sign.
                        record += text;
                    } else if (!text.empty()) {
                        made.clear();
                        add_csv_field(made, text, true);
                        add_checked(record, made);
                    }
                    break;
                }
                case cell_kind::share:
                    break;
            }
        }
        record += record_end;
        pieces.row_done();
    });
}

}  // namespace

bool write_history_csv(std::ostream& out, const history_table& table,
                       plays_out_of_range* left_out) {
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
    if (table.plays) return add_plays(pieces, table, left_out);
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
    return false;
}

}  // namespace tallyscope::standin
