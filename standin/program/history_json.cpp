#include <charconv>
#include <nlohmann/json.hpp>

#include "history_formats.h"
#include "terminal_text.h"

namespace tallyscope::standin {

namespace {

using json = nlohmann::ordered_json;

json section_json(const history_section& section) {
    json out = json::object();
    if (section.plays) {
        out["plays"] = true;
        out["limit"] = section.limit;
    } else if (section.period) {
        out["by"] = period_name(*section.period);
    } else {
        out["top"] = ranking_name(*section.ranking);
        out["limit"] = section.limit;
    }
    return out;
}

// Text that is no UTF-8 (a tag in another encoding) is shown with replacement characters.
std::string dumped(const json& value, int indent = -1) {
    return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

// `value` dumped with an indent of two as it reads at `depth` of the document.
std::string dumped_at(const json& value, std::size_t depth) {
    std::string text = dumped(value, 2);
    const std::string line_start = "\n" + std::string(2 * depth, ' ');
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += line_start;
        } else {
            out += c;
        }
    }
    return out;
}

// A JSON string at the end of `out`: text of printable ASCII without quotes or backslashes as it
// is, else as the library escapes it.
void add_string_json(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            out += dumped(json(std::string(text)));
            return;
        }
    }
    out += '"';
    out += text;
    out += '"';
}

// The member `"key": ` before a value.
std::string key_json(std::string_view key) { return dumped(json(key)) + ": "; }

// The rows of a table as JSON objects at one depth, written as the document dumps them: counts
// as integers, seconds as whole seconds beside their H:MM:SS, shares as numbers, text as
// strings; nothing as null. The members of a row's group (a play's track) are made once for each
// group.
class json_rows {
  public:
    json_rows(const history_table& table, std::size_t depth)
        : table_(table),
          indent_(2 * depth, ' '),
          between_(",\n" + std::string(2 * (depth + 1), ' ')),
          seconds_key_(key_json("seconds_played")) {
        for (const auto& column : table.columns) keys_.push_back(key_json(column.key));
    }

    void add(std::string& out, const history_cells& row, std::size_t group) {
        out += "{\n";
        out.append(between_, 2);
        bool first = true;
        for (std::size_t c = 0; c < table_.columns.size(); ++c) {
            const history_column& column = table_.columns[c];
            if (!column.for_data) continue;
            if (!first) out += between_;
            first = false;
            if (group == no_group || !column.of_group) {
                add_members(out, c, row[c]);
                continue;
            }
            if (group_members_.size() <= group) group_members_.resize(group + 1);
            auto& made = group_members_[group];
            if (made.size() <= c) made.resize(c + 1);
            if (made[c].empty()) add_members(made[c], c, row[c]);
            out += made[c];
        }
        out += '\n';
        out += indent_;
        out += '}';
    }

    // A play of a list, as add() writes its row: its own members straight from it, each run of
    // its track's made once for each track, checked for the terminal with them.
    void add_play(std::string& out, const play_cells& play) {
        if (play_steps_.empty()) plan_plays();
        char number[24];
        for (const play_step& step : play_steps_) {
            out += step.lead;
            const history_column& column = table_.columns[step.column];
            if (column.of_group) {
                out += track_members(step.column, play);
                continue;
            }
            switch (column.kind) {
                case cell_kind::duration:
                    out.append(number, std::to_chars(number, number + sizeof number,
                                                     whole_seconds(play.seconds()))
                                           .ptr);
                    out += step.middle;
                    append_duration(out, play.seconds());
                    out += '"';
                    break;
                case cell_kind::count:
                    out.append(number, std::to_chars(number, number + sizeof number,
                                                     play.count(column.field))
                                           .ptr);
                    break;
                case cell_kind::text: {
                    const std::string_view text = play.text(column.field);
                    if (column.field == play_field::started) {
                        // A time in ISO 8601 needs no escape: its quotes are in the step.
                        out += text;
                        out += '"';
                    } else if (text.empty()) {
                        out += "null";
                    } else {
                        made_.clear();
                        add_string_json(made_, text);
                        add_checked(out, made_);
                    }
                    break;
                }
                case cell_kind::share:
                    break;
            }
        }
        out += play_end_;
    }

  private:
    // The members of the play's track in the run of its columns that starts at `c`, with the
    // separators between them, checked for the terminal: made once for each track.
    const std::string& track_members(std::size_t c, const play_cells& play) {
        const std::size_t number = play.play().track->number;
        if (group_members_.size() <= number) group_members_.resize(number + 1);
        auto& made = group_members_[number];
        if (made.size() <= c) made.resize(c + 1);
        if (!made[c].empty()) return made[c];
        std::string members;
        bool first = true;
        for (std::size_t d = c; d < table_.columns.size() && table_.columns[d].of_group; ++d) {
            if (!table_.columns[d].for_data) continue;
            if (!first) members += between_;
            first = false;
            add_members(members, d, play.cell(table_.columns[d].field));
        }
        made[c] = text_for_terminal(members, terminal_layout::lines);
        return made[c];
    }

    void add_members(std::string& out, std::size_t c, const history_cell& cell) const {
        const history_column& column = table_.columns[c];
        const bool missing = std::holds_alternative<std::monostate>(cell);
        switch (column.kind) {
            case cell_kind::duration:
                out += seconds_key_;
                out += std::to_string(whole_seconds(std::get<double>(cell)));
                out += between_;
                out += keys_[c];
                add_string_json(out, cell_text(cell, column.kind));
                return;
            case cell_kind::share:
                out += keys_[c];
                out += missing ? "null" : dumped(json(std::get<double>(cell)));
                return;
            case cell_kind::count:
            case cell_kind::text:
                break;
        }
        out += keys_[c];
        if (missing) {
            out += "null";
        } else if (const auto* count = std::get_if<std::int64_t>(&cell)) {
            out += std::to_string(*count);
        } else {
            add_string_json(out, std::get<std::string>(cell));
        }
    }

    const history_table& table_;
    const std::string indent_, between_, seconds_key_;
    std::vector<std::string> keys_;
    // What add_play() writes of each member (or run of its track's members) before its value,
    // and for a duration between its two.
    struct play_step {
        std::size_t column;
        std::string lead, middle;
    };

    void plan_plays() {
        bool in_track = false;
        for (std::size_t c = 0; c < table_.columns.size(); ++c) {
            const history_column& column = table_.columns[c];
            if (!column.for_data || (column.of_group && in_track)) continue;
            in_track = column.of_group;
            play_step step{c, play_steps_.empty() ? "{\n" + between_.substr(2) : between_, {}};
            if (column.kind == cell_kind::duration) {
                step.lead += seconds_key_;
                step.middle = between_ + keys_[c] + '"';
            } else if (!column.of_group) {
                step.lead += keys_[c];
                if (column.field == play_field::started) step.lead += '"';
            }
            play_steps_.push_back(std::move(step));
        }
        play_end_ = "\n" + indent_ + "}";
    }

    std::vector<std::vector<std::string>> group_members_;
    std::vector<play_step> play_steps_;
    std::string play_end_, made_;
};

// A table at depth 2 of the document: its section, its title, its rows and its total.
bool add_table(piece_writer& out, const history_table& table, plays_out_of_range* left_out) {
    constexpr std::size_t depth = 2;
    const std::string inner(2 * (depth + 1), ' ');
    json head = section_json(table.section);
    head["title"] = table.title;
    out.text() += "{\n";
    for (const auto& [key, value] : head.items())
        out.text() += inner + key_json(key) + dumped(value) + ",\n";
    out.text() += inner + "\"rows\": [";
    json_rows rows(table, depth + 2);
    const std::string row_indent(2 * (depth + 2), ' ');
    bool counted = false;
    bool first = true;
    if (table.plays)
        counted = table.plays({.left_out = left_out}, [&](const play_cells& play) {
            std::string& text = out.checked_text();
            text += first ? "\n" : ",\n";
            first = false;
            text += row_indent;
            rows.add_play(text, play);
            out.row_done();
        });
    else
        visit_rows(table, true, [&](const history_cells& row, std::size_t group) {
            out.text() += first ? "\n" : ",\n";
            first = false;
            out.text() += row_indent;
            rows.add(out.text(), row, group);
            out.row_done();
        });
    out.text() += first ? "]" : "\n" + inner + "]";
    if (!table.total.empty()) {
        out.text() += ",\n" + inner + "\"total\": ";
        json_rows(table, depth + 1).add(out.text(), table.total, no_group);
    }
    out.text() += "\n" + std::string(2 * depth, ' ') + "}";
    return counted;
}

}  // namespace

bool write_history_json(std::ostream& out, const history_request& request,
                        const std::vector<history_table>& tables, plays_out_of_range* left_out) {
    json query = json::object();
    query["sections"] = json::array();
    for (const auto& section : request.sections) query["sections"].push_back(section_json(section));
    query["since"] = request.since ? json(*request.since) : json(nullptr);
    query["until"] = request.until ? json(*request.until) : json(nullptr);
    query["filters"] = json::object();
    for (const auto& field : filter_fields) {
        const auto& filter = request.filters_given.*field.text;
        query["filters"][std::string(field.name)] = filter ? json(*filter) : json(nullptr);
    }
    query["time_zone"] = request.zone.name();
    // The document {"query": ..., "tables": [...]}, as it dumps itself with an indent of two.
    piece_writer pieces(out);
    pieces.text() += "{\n  \"query\": " + dumped_at(query, 1) + ",\n  \"tables\": [";
    bool counted = false;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        pieces.text() += i ? ",\n    " : "\n    ";
        counted = add_table(pieces, tables[i], tables.size() == 1 ? left_out : nullptr);
    }
    pieces.text() += tables.empty() ? "]" : "\n  ]";
    pieces.text() += "\n}\n";
    return counted;
}

}  // namespace tallyscope::standin
