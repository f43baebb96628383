/*
 * Cuts a line in one pass over its characters, with one flag for being inside quotes and one for
 * having a word open. A line with an error gives no words.
 */
#include "script_tokens.h"

namespace tallyscope::standin {

tokenized_line tokenize_line(std::string_view line) {
    tokenized_line result;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    // No command takes a NUL byte, nor could a message show one.
    if (line.find('\0') != std::string_view::npos) {
        result.error = "the line holds a NUL byte";
        return result;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // The backslash is dropped only before a quote or another backslash; elsewhere, as in
            // "C:\dir", it stays in the word.
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                word += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            if (in_word) result.words.push_back(std::move(word));
            word.clear();
            in_word = false;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            quoted = true;
            // The quote itself opens the word, so "" gives an empty word instead of none.
            in_word = true;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (quoted) {
        result.error = "a quote is not closed";
        result.words.clear();
        return result;
    }
    if (in_word) result.words.push_back(std::move(word));
    return result;
}

}  // namespace tallyscope::standin
