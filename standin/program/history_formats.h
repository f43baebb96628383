#pragma once
// The tables of `standin history` as text (aligned tables within 80 columns), CSV (RFC 4180: a
// header of keys, CRLF line ends) and JSON (one document holding the request and every table).

#include <string>
#include <vector>

#include "history_tables.h"

namespace tallyscope::standin {

inline constexpr std::size_t text_width = 80;

std::string history_as_text(const std::vector<history_table>& tables);
// One table, the one section of a request.
std::string history_as_csv(const history_table& table);
std::string history_as_json(const history_request& request,
                            const std::vector<history_table>& tables);

// How many columns of a terminal `text` (UTF-8) takes: one a character.
std::size_t text_columns(std::string_view text);
// The first `columns` characters of `text`, the last of them an ellipsis when it is longer.
std::string fitted_text(const std::string& text, std::size_t columns);
// `text` with its control characters as spaces, so that it stays on its line.
std::string on_one_line(std::string_view text);

}  // namespace tallyscope::standin
