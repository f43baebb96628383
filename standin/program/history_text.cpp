#include <algorithm>
#include <numeric>

#include "history_formats.h"
#include "terminal_text.h"
#include "unicode_text.h"

namespace tallyscope::standin {

namespace {

constexpr std::size_t gap = 2;
// A text column is narrowed down to this at most, to let the table fit.
constexpr std::size_t narrowest_text = 8;
constexpr std::string_view unknown = "(unknown)";

// Whether `text` holds a control character, which on_one_line() makes a space.
bool holds_control(std::string_view text) {
    for (const char byte : text)
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) return true;
    return false;
}

// A text table, measured in one reading of its rows and written in another: its columns as wide
// as their widest text, narrowed to fit the line. The cells of a row's group (a play's track)
// are measured and laid out once for each group.
class text_table {
  public:
    text_table(const history_table& table, std::size_t line_width, plays_out_of_range* left_out)
        : table_(table) {
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            if (table.columns[c].for_reading) shown_.push_back(c);
        for (const auto c : shown_) widths_.push_back(display_width(table.columns[c].heading));
        if (table.plays) {
            counted_ = measure_plays(left_out);
            narrow(line_width);
            return;
        }
        auto measure = [&](const history_cells& row, std::size_t group) {
            for (std::size_t i = 0; i < shown_.size(); ++i) {
                const std::size_t c = shown_[i];
                const std::size_t width = group != no_group && table.columns[c].of_group
                                              ? group_text(group, i, row[c]).width
                                              : display_width(text_of(row[c], c));
                widths_[i] = std::max(widths_[i], width);
            }
        };
        visit_rows(table, false, [&](const history_cells& row, std::size_t group) {
            ++rows_;
            measure(row, group);
        });
        if (!table.total.empty()) measure(table.total, no_group);
        narrow(line_width);
    }

    void write(piece_writer& out) {
        out.text() += on_one_line(table_.title) + "\n\n";
        add_line(out.text(), [&](std::string& line, std::size_t i) {
            add_laid_out(line, table_.columns[shown_[i]].heading, i);
        });
        if (rows_ == 0) out.text() += "(no plays)\n";
        const auto each_row = [&](const history_cells& row, std::size_t group) {
            add_line(out.text(), [&](std::string& line, std::size_t i) {
                const std::size_t c = shown_[i];
                if (group == no_group || !table_.columns[c].of_group) {
                    add_laid_out(line, text_of(row[c], c), i);
                    return;
                }
                std::string& cell = laid_out_[group * shown_.size() + i];
                if (cell.empty()) add_laid_out(cell, group_text(group, i, row[c]).text, i);
                line += cell;
            });
            out.row_done();
        };
        if (table_.plays) {
            write_plays(out);
            return;
        }
        visit_rows(table_, true, each_row);
        if (!table_.total.empty()) each_row(table_.total, no_group);
    }

    // Whether the reading that measured the plays counted those out of range too.
    bool counted() const { return counted_; }

  private:
    struct measured_text {
        std::string text;
        std::size_t width = 0;
    };

    // How the cell in `column` reads on its line; valid until the next call.
    std::string_view text_of(const history_cell& cell, std::size_t column) {
        std::string_view text;
        if (const auto* held = std::get_if<std::string>(&cell)) {
            text = *held;
        } else {
            made_ = cell_text(cell, table_.columns[column].kind, unknown);
            text = made_;
        }
        if (!holds_control(text)) return text;
        one_line_ = on_one_line(text);
        return one_line_;
    }

    // The text of the cell of `group` in the shown column `i`, measured once.
    const measured_text& group_text(std::size_t group, std::size_t i, const history_cell& cell) {
        if (group_texts_.size() <= group * shown_.size()) {
            group_texts_.resize((group + 1) * shown_.size());
            laid_out_.resize(group_texts_.size());
        }
        measured_text& text = group_texts_[group * shown_.size() + i];
        if (!text.width && text.text.empty()) {
            text.text = text_of(cell, shown_[i]);
            text.width = display_width(text.text);
        }
        return text;
    }

    // A list of plays, measured in a reading of the plays in any order: its tracks' texts once
    // for each track, each play's own cells (a play's own texts are ASCII, as wide as they are
    // long; the start to read always as wide).
    bool measure_plays(plays_out_of_range* left_out) {
        return table_.plays(
            {.in_order = false, .with_source = false, .left_out = left_out, .kept_for_next = true},
            [&](const play_cells& play) {
                ++rows_;
                const std::size_t number = play.play().track->number;
                if (measured_tracks_.size() <= number) measured_tracks_.resize(number + 1);
                const bool track_measured = measured_tracks_[number];
                measured_tracks_[number] = true;
                for (std::size_t i = 0; i < shown_.size(); ++i) {
                    const history_column& column = table_.columns[shown_[i]];
                    std::size_t width = 0;
                    if (column.of_group) {
                        if (track_measured) continue;
                        width = track_text(number, i, play).width;
                    } else if (column.kind == cell_kind::duration) {
                        width = duration_width(play.seconds());
                    } else if (column.field == play_field::started_to_read) {
                        width = started_to_read_size;
                    } else {
                        width = play.text(column.field).size();
                    }
                    widths_[i] = std::max(widths_[i], width);
                }
            });
    }

    // The text of the play's track in the shown column `i`, measured once for each track.
    const measured_text& track_text(std::size_t number, std::size_t i, const play_cells& play) {
        return group_text(number, i, play.cell(table_.columns[shown_[i]].field));
    }

    // Each play's line: its own cells laid out as they come, each run of its track's cells laid
    // out and checked for the terminal once for each track. Spaces are written only before text
    // that follows them, so that a line ends without any.
    void write_plays(piece_writer& out) {
        table_.plays({.with_source = false}, [&](const play_cells& play) {
            std::string& line = out.checked_text();
            std::size_t spaces = 0;
            const auto add = [&](std::string_view text) {
                const std::size_t end = text.find_last_not_of(' ') + 1;
                if (end > 0) {
                    line.append(spaces, ' ');
                    line.append(text, 0, end);
                    spaces = 0;
                }
                spaces += text.size() - end;
            };
            const std::size_t number = play.play().track->number;
            for (std::size_t i = 0; i < shown_.size(); ++i) {
                const history_column& column = table_.columns[shown_[i]];
                const bool in_run =
                    column.of_group && i > 0 && table_.columns[shown_[i - 1]].of_group;
                if (in_run) continue;
                if (i) spaces += gap;
                if (column.of_group) {
                    add(track_cells(number, i, play));
                    continue;
                }
                std::string_view text;
                if (column.kind == cell_kind::duration) {
                    duration_.clear();
                    append_duration(duration_, play.seconds());
                    text = duration_;
                } else {
                    text = play.text(column.field);
                }
                // A play's own texts are ASCII, as wide as they are long.
                if (text.size() > widths_[i]) {
                    made_.clear();
                    add_laid_out(made_, text, i);
                    add(made_);
                } else if (column.kind != cell_kind::text) {
                    spaces += widths_[i] - text.size();
                    add(text);
                } else {
                    add(text);
                    spaces += widths_[i] - text.size();
                }
            }
            line += '\n';
            out.row_done();
        });
    }

    // The run of the track's cells that starts at the shown column `i`, with the gaps between
    // them, laid out and checked for the terminal.
    const std::string& track_cells(std::size_t number, std::size_t i, const play_cells& play) {
        const std::size_t slot = number * shown_.size() + i;
        if (slot < laid_out_.size() && !laid_out_[slot].empty()) return laid_out_[slot];
        std::string laid_out;
        for (std::size_t j = i; j < shown_.size() && table_.columns[shown_[j]].of_group; ++j) {
            if (j > i) laid_out.append(gap, ' ');
            add_laid_out(laid_out, track_text(number, j, play).text, j);
        }
        laid_out_[slot] = text_for_terminal(laid_out, terminal_layout::lines);
        return laid_out_[slot];
    }

    // The widest text column gives up a character at a time until the table fits.
    void narrow(std::size_t line_width) {
        auto total_width = [&] {
            return std::accumulate(widths_.begin(), widths_.end(), std::size_t{0}) +
                   gap * (widths_.size() - 1);
        };
        while (total_width() > line_width) {
            std::size_t widest = widths_.size();
            for (std::size_t i = 0; i < shown_.size(); ++i)
                if (table_.columns[shown_[i]].kind == cell_kind::text &&
                    table_.columns[shown_[i]].may_narrow && widths_[i] > narrowest_text &&
                    (widest == widths_.size() || widths_[i] > widths_[widest]))
                    widest = i;
            if (widest == widths_.size()) break;
            --widths_[widest];
        }
    }

    // `text` cut to the shown column `i`'s width and padded to it, at the end of `out`.
    void add_laid_out(std::string& out, std::string_view text, std::size_t i) const {
        const std::size_t width = display_width(text);
        std::string fitted;
        if (width > widths_[i]) fitted = fitted_to_width(text, widths_[i]);
        const std::string_view shown = width > widths_[i] ? std::string_view(fitted) : text;
        const std::size_t padding =
            widths_[i] - (width > widths_[i] ? display_width(shown) : width);
        const bool right = table_.columns[shown_[i]].kind != cell_kind::text;
        if (right) out.append(padding, ' ');
        out += shown;
        if (!right) out.append(padding, ' ');
    }

    template <class AddCell>
    void add_line(std::string& out, AddCell add_cell) const {
        const std::size_t start = out.size();
        for (std::size_t i = 0; i < shown_.size(); ++i) {
            if (i) out.append(gap, ' ');
            add_cell(out, i);
        }
        const auto end = out.find_last_not_of(' ');
        out.erase(end == std::string::npos || end < start ? start : end + 1);
        out += '\n';
    }

    const history_table& table_;
    std::vector<std::size_t> shown_;
    std::vector<std::size_t> widths_;
    std::size_t rows_ = 0;
    // By group and shown column: the cell's text with its width, and as laid out.
    std::vector<measured_text> group_texts_;
    std::vector<std::string> laid_out_;
    // Room for the text of a cell that holds none, for a text on one line, and for a duration.
    std::string made_, one_line_, duration_;
    bool counted_ = false;
    // By a track's number: whether its texts were measured.
    std::vector<bool> measured_tracks_;
};

}  // namespace

std::string on_one_line(std::string_view text) {
    std::string line(text);
    for (char& byte : line)
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) byte = ' ';
    return line;
}

bool write_history_text(std::ostream& out, const std::vector<history_table>& tables,
                        std::size_t width, plays_out_of_range* left_out) {
    piece_writer pieces(out);
    bool counted = false;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (i) pieces.text() += "\n";
        text_table table(tables[i], width, tables.size() == 1 ? left_out : nullptr);
        counted = table.counted();
        table.write(pieces);
    }
    return counted;
}

}  // namespace tallyscope::standin
