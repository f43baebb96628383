#pragma once
// The tables of `standin history` as text (aligned tables within 80 columns or more), CSV (RFC
// 4180: a header of keys, CRLF line ends) and JSON (one document holding the request and every
// table).

#include <string>
#include <vector>

#include "history_tables.h"

namespace tallyscope::standin {

// The width of text tables, unless the terminal is wider.
inline constexpr std::size_t text_width = 80;

std::string history_as_text(const std::vector<history_table>& tables,
                            std::size_t width = text_width);
// One table, the one section of a request.
std::string history_as_csv(const history_table& table);
std::string history_as_json(const history_request& request,
                            const std::vector<history_table>& tables);

// `text` with its control characters as spaces, so that it stays on its line.
std::string on_one_line(std::string_view text);

}  // namespace tallyscope::standin
