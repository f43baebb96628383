#pragma once
// How a text from outside the program (a player's title, a bus peer's reply, a file's tag) is
// shown: on a terminal nothing in it may steer the terminal or reorder what is shown, and in a
// message or the history it takes a bounded room.

#include <cstddef>
#include <string>
#include <string_view>

namespace tallyscope::standin {

// The most bytes of a text from outside that the program keeps for its messages and history.
constexpr std::size_t longest_outside_text = 1000;

// `text` when it has at most `most` bytes; else its first whole characters within `most` bytes and
// a note of what was cut: "... [12345 bytes cut]".
std::string capped_text(std::string_view text, std::size_t most = longest_outside_text);

// What a terminal shows of `text` besides its layout.
enum class terminal_layout {
    one_line,  // every control is escaped, line breaks too (a message, a console line)
    lines,     // line breaks (LF, CR LF) and tabs stay (a page of text: help, a table, CSV)
};

// `text` with what could steer a terminal or reorder what it shows written out instead: the C0
// controls and DEL as \xHH, the C1 controls (U+0080 to U+009F) and the bidirectional embeddings,
// overrides and isolates (U+202A to U+202E, U+2066 to U+2069) as \uHHHH, and each byte that is no
// part of a valid UTF-8 character as \xHH. Any other text comes out byte for byte.
std::string text_for_terminal(std::string_view text,
                              terminal_layout layout = terminal_layout::one_line);

}  // namespace tallyscope::standin
