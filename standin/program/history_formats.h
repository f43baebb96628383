#pragma once
// The tables of `standin history` as text (aligned tables within 80 columns or more), CSV (RFC
// 4180: a header of keys, CRLF line ends) and JSON (one document holding the request and every
// table).

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "history_tables.h"

namespace tallyscope::standin {

// The width of text tables, unless the terminal is wider.
inline constexpr std::size_t text_width = 80;

// Text written to a stream in pieces of about a megabyte, so that a table of millions of rows is
// never whole in memory.
class piece_writer {
  public:
    explicit piece_writer(std::ostream& out) : out_(out) {}
    piece_writer(const piece_writer&) = delete;
    piece_writer& operator=(const piece_writer&) = delete;
    ~piece_writer() { out_ << piece_; }

    std::string& text() noexcept { return piece_; }
    // After each row: writes the piece once it is big enough.
    void row_done() {
        if (piece_.size() < piece_size) return;
        out_ << piece_;
        piece_.clear();
    }

  private:
    static constexpr std::size_t piece_size = 1 << 20;
    std::ostream& out_;
    std::string piece_;
};

void write_history_text(std::ostream& out, const std::vector<history_table>& tables,
                        std::size_t width = text_width);
// One table, the one section of a request.
void write_history_csv(std::ostream& out, const history_table& table);
void write_history_json(std::ostream& out, const history_request& request,
                        const std::vector<history_table>& tables);

// `text` with its control characters as spaces, so that it stays on its line.
std::string on_one_line(std::string_view text);

}  // namespace tallyscope::standin
