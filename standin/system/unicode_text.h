#pragma once
// Text as people read it, through utf8proc: compared after Unicode normalization (NFC) and case
// folding, and laid out by the columns a terminal gives it (an East Asian wide character two, a
// combining mark none), cut only between graphemes. Bytes that are not UTF-8 count as one column
// each and are compared as they are.

#include <cstddef>
#include <string>
#include <string_view>

namespace tallyscope::standin {

// Whether `text` is UTF-8 throughout.
bool is_utf8(std::string_view text);
// `text` normalized (NFC), case folded and without the white space around it.
std::string folded_text(std::string_view text);
// Whether `folded_text(text)` holds `folded_part` (itself folded).
bool holds_folded(std::string_view text, std::string_view folded_part);

// How many columns of a terminal `text` takes.
std::size_t display_width(std::string_view text);
// `text` when it fits `columns`, else its first graphemes and an ellipsis, within `columns`.
std::string fitted_to_width(std::string_view text, std::size_t columns);

}  // namespace tallyscope::standin
