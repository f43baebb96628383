#pragma once
// Text broken into lines of a terminal's width at the spaces between words, for help texts that
// must fit 80 columns. A word too long for a line is broken after its bars ("on|off"), else it
// stands on a line of its own.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tallyscope::standin {

// The width that help texts fit: a terminal's usual 80 columns, the last one left free.
inline constexpr std::size_t help_width = 79;

// `text` in lines of at most `width` characters: the first begins with `first_indent`, the others
// with `indent`.
std::vector<std::string> wrap_text(std::string_view text, std::size_t width,
                                   std::string_view first_indent, std::string_view indent);

}  // namespace tallyscope::standin
