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
// never whole in memory. The stream shows its text as text_for_terminal writes it; text that is
// so already (the lists of plays, whose cells are checked once for each track) is given to it as
// it is, without a second check.
class piece_writer {
  public:
    explicit piece_writer(std::ostream& out) : out_(out) {}
    piece_writer(const piece_writer&) = delete;
    piece_writer& operator=(const piece_writer&) = delete;
    ~piece_writer() { write(); }

    std::string& text() {
        if (checked_) switch_to(false);
        return piece_;
    }
    // For text as text_for_terminal(text, terminal_layout::lines) writes it.
    std::string& checked_text() {
        if (!checked_) switch_to(true);
        return piece_;
    }
    // After each row: writes the piece once it is big enough.
    void row_done() {
        if (piece_.size() >= piece_size) write();
    }

  private:
    static constexpr std::size_t piece_size = 1 << 20;

    void switch_to(bool checked) {
        write();
        checked_ = checked;
    }
    void write();

    std::ostream& out_;
    std::string piece_;
    bool checked_ = false;
};

// `text` at the end of `out` as text_for_terminal(text, terminal_layout::lines) shows it: for
// text from outside in a piece_writer's checked_text().
void add_checked(std::string& out, std::string_view text);

// Where the tables are one list of every play of all time, its reading of the history counts the
// plays out of range too, into `left_out`, and each returns true; else they are left to
// count_out_of_range().
bool write_history_text(std::ostream& out, const std::vector<history_table>& tables,
                        std::size_t width = text_width, plays_out_of_range* left_out = nullptr);
// One table, the one section of a request.
bool write_history_csv(std::ostream& out, const history_table& table,
                       plays_out_of_range* left_out = nullptr);
bool write_history_json(std::ostream& out, const history_request& request,
                        const std::vector<history_table>& tables,
                        plays_out_of_range* left_out = nullptr);

// `text` with its control characters as spaces, so that it stays on its line.
std::string on_one_line(std::string_view text);

}  // namespace tallyscope::standin
