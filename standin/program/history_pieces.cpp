/*
 * Writes a piece_writer's gathered text to its stream, through write_checked if checked_ is set,
 * and appends text_for_terminal's result to strings.
 */
#include "history_formats.h"
#include "host_output.h"
#include "terminal_text.h"

namespace tallyscope::standin {

void piece_writer::write() {
    if (piece_.empty()) return;
    if (checked_) {
        write_checked(out_, piece_);
    } else {
        out_ << piece_;
    }
    piece_.clear();
}

void add_checked(std::string& out, std::string_view text) {
    out += text_for_terminal(text, terminal_layout::lines);
}

}  // namespace tallyscope::standin
