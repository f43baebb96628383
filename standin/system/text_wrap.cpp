#include "text_wrap.h"

namespace tallyscope::standin {

namespace {

class line_builder {
  public:
    line_builder(std::size_t width, std::string_view first_indent, std::string_view indent)
        : width_(width), indent_(indent), line_(first_indent), start_(first_indent.size()) {}

    // Adds `piece` after a space (`spaced`) or right after what is there, on a new line when it
    // does not fit.
    void add(std::string_view piece, bool spaced) {
        const std::size_t separator = spaced && line_.size() > start_ ? 1 : 0;
        if (line_.size() > start_ && line_.size() + separator + piece.size() > width_) {
            lines_.push_back(std::move(line_));
            line_ = std::string(indent_);
            start_ = indent_.size();
        } else if (separator) {
            line_ += ' ';
        }
        line_ += piece;
    }
    std::size_t room_on_a_new_line() const {
        return width_ > indent_.size() ? width_ - indent_.size() : 0;
    }
    std::vector<std::string> finish() {
        lines_.push_back(std::move(line_));
        return std::move(lines_);
    }

  private:
    std::size_t width_;
    std::string_view indent_;
    std::string line_;
    std::size_t start_;  // where the words of the line begin
    std::vector<std::string> lines_;
};

}  // namespace

std::vector<std::string> wrap_text(std::string_view text, std::size_t width,
                                   std::string_view first_indent, std::string_view indent) {
    line_builder lines(width, first_indent, indent);
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        if (word.empty()) continue;
        if (word.size() <= lines.room_on_a_new_line()) {
            lines.add(word, true);
            continue;
        }
        // Too long for any line: broken after its bars ("user|eof|..."), the bar kept before the
        // break.
        bool first = true;
        while (!word.empty()) {
            const std::size_t bar = word.find('|');
            const std::size_t end = bar == std::string_view::npos ? word.size() : bar + 1;
            lines.add(word.substr(0, end), first);
            word.remove_prefix(end);
            first = false;
        }
    }
    return lines.finish();
}

}  // namespace tallyscope::standin
