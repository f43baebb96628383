#include <nlohmann/json.hpp>

#include "history_formats.h"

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

// An object's members as text, each `"key": value`, written as the document dumps them.
using member_texts = std::vector<std::string>;

void add_object(std::string& out, const member_texts& members, std::size_t depth) {
    if (members.empty()) {
        out += "{}";
        return;
    }
    const std::string inner(2 * (depth + 1), ' ');
    out += "{\n";
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i) out += ",\n";
        out += inner;
        out += members[i];
    }
    out += "\n" + std::string(2 * depth, ' ') + "}";
}

std::string member(std::string_view key, const std::string& value) {
    return dumped(json(key)) + ": " + value;
}

// A cell's members: counts as integers, seconds as whole seconds beside their H:MM:SS, shares as
// numbers, text as strings; nothing as null.
void add_members(member_texts& members, const history_column& column, const history_cell& cell) {
    const bool missing = std::holds_alternative<std::monostate>(cell);
    switch (column.kind) {
        case cell_kind::duration:
            members.push_back(member("seconds_played",
                                     std::to_string(whole_seconds(std::get<double>(cell)))));
            members.push_back(member(column.key, dumped(json(cell_text(cell, column.kind)))));
            return;
        case cell_kind::share:
            members.push_back(
                member(column.key, missing ? "null" : dumped(json(std::get<double>(cell)))));
            return;
        case cell_kind::count:
        case cell_kind::text:
            break;
    }
    if (missing) {
        members.push_back(member(column.key, "null"));
    } else if (const auto* count = std::get_if<std::int64_t>(&cell)) {
        members.push_back(member(column.key, std::to_string(*count)));
    } else {
        members.push_back(member(column.key, dumped(json(std::get<std::string>(cell)))));
    }
}

// The rows of a table as JSON objects, the members of a row's group (a play's track) made once
// for each group.
class json_rows {
  public:
    explicit json_rows(const history_table& table) : table_(table) {}

    void add(std::string& out, const history_cells& row, std::size_t group, std::size_t depth) {
        members_.clear();
        for (std::size_t c = 0; c < table_.columns.size(); ++c) {
            const history_column& column = table_.columns[c];
            if (!column.for_data) continue;
            if (group == no_group || !column.of_group) {
                add_members(members_, column, row[c]);
                continue;
            }
            if (group_members_.size() <= group) group_members_.resize(group + 1);
            auto& made = group_members_[group];
            if (made.size() <= c) made.resize(c + 1);
            if (made[c].empty()) add_members(made[c], column, row[c]);
            members_.insert(members_.end(), made[c].begin(), made[c].end());
        }
        add_object(out, members_, depth);
    }

  private:
    const history_table& table_;
    member_texts members_;
    std::vector<std::vector<member_texts>> group_members_;
};

// A table at depth 2 of the document: its section, its title, its rows and its total.
void add_table(piece_writer& out, const history_table& table) {
    constexpr std::size_t depth = 2;
    const std::string inner(2 * (depth + 1), ' ');
    json head = section_json(table.section);
    head["title"] = table.title;
    out.text() += "{\n";
    for (const auto& [key, value] : head.items())
        out.text() += inner + member(key, dumped(value)) + ",\n";
    out.text() += inner + "\"rows\": [";
    json_rows rows(table);
    bool first = true;
    visit_rows(table, true, [&](const history_cells& row, std::size_t group) {
        out.text() += first ? "\n" : ",\n";
        first = false;
        out.text() += std::string(2 * (depth + 2), ' ');
        rows.add(out.text(), row, group, depth + 2);
        out.row_done();
    });
    out.text() += first ? "]" : "\n" + inner + "]";
    if (!table.total.empty()) {
        out.text() += ",\n" + inner + "\"total\": ";
        rows.add(out.text(), table.total, no_group, depth + 1);
    }
    out.text() += "\n" + std::string(2 * depth, ' ') + "}";
}

}  // namespace

void write_history_json(std::ostream& out, const history_request& request,
                        const std::vector<history_table>& tables) {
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
    for (std::size_t i = 0; i < tables.size(); ++i) {
        pieces.text() += i ? ",\n    " : "\n    ";
        add_table(pieces, tables[i]);
    }
    pieces.text() += tables.empty() ? "]" : "\n  ]";
    pieces.text() += "\n}\n";
}

}  // namespace tallyscope::standin
