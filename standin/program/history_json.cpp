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

// Counts as integers, seconds as whole seconds beside their H:MM:SS, shares as numbers, text as
// strings; nothing as null.
void add_cell(json& object, const history_column& column, const history_cell& cell) {
    const std::string key(column.key);
    const bool missing = std::holds_alternative<std::monostate>(cell);
    switch (column.kind) {
        case cell_kind::duration:
            object["seconds_played"] = whole_seconds(std::get<double>(cell));
            object[key] = cell_text(cell, column.kind);
            return;
        case cell_kind::share:
            object[key] = missing ? json(nullptr) : json(std::get<double>(cell));
            return;
        case cell_kind::count:
        case cell_kind::text:
            break;
    }
    if (missing) {
        object[key] = nullptr;
    } else if (const auto* count = std::get_if<std::int64_t>(&cell)) {
        object[key] = *count;
    } else {
        object[key] = std::get<std::string>(cell);
    }
}

json row_json(const history_table& table, const history_cells& row) {
    json out = json::object();
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        if (table.columns[c].for_data) add_cell(out, table.columns[c], row[c]);
    return out;
}

}  // namespace

std::string history_as_json(const history_request& request,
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
    json document = json::object();
    document["query"] = std::move(query);
    document["tables"] = json::array();
    for (const auto& table : tables) {
        json out = section_json(table.section);
        out["title"] = table.title;
        out["rows"] = json::array();
        for (const auto& row : table.rows) out["rows"].push_back(row_json(table, row));
        if (!table.total.empty()) out["total"] = row_json(table, table.total);
        document["tables"].push_back(std::move(out));
    }
    // Text that is no UTF-8 (a tag in another encoding) is shown with replacement characters.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace tallyscope::standin
