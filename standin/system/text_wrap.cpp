#include "text_wrap.h"

namespace tallyscope::standin {

std::vector<std::string> wrap_text(std::string_view text, std::size_t width,
                                   std::string_view first_indent, std::string_view indent) {
    std::vector<std::string> lines;
    std::string line(first_indent);
    bool words_on_line = false;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        if (word.empty()) continue;
        if (words_on_line && line.size() + 1 + word.size() > width) {
            lines.push_back(std::move(line));
            line = std::string(indent);
            words_on_line = false;
        }
        if (words_on_line) line += ' ';
        line += word;
        words_on_line = true;
    }
    lines.push_back(std::move(line));
    return lines;
}

}  // namespace tallyscope::standin
