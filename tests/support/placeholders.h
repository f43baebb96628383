#pragma once
// Texts of a test's table that name the test's own paths by words (PROFILE, FOLDER, STORE, ...),
// or an encoder's command its files ({in}, {out}; the benchmarks' too): each word replaced by its
// value in one pass from the left, so that a value holding a word (a folder named after one) is
// not replaced again, and the longest word wins where two begin at the same place (STORE_FOLDER
// before STORE).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallyscope::testing {

using placeholder = std::pair<std::string_view, std::string>;

inline std::string with_placeholders(std::string_view text, const std::vector<placeholder>& words) {
    std::string placed;
    while (!text.empty()) {
        std::size_t first = std::string_view::npos;
        const placeholder* found = nullptr;
        for (const auto& word : words) {
            const std::size_t at = text.find(word.first);
            if (at == std::string_view::npos) continue;
            if (at < first || (at == first && word.first.size() > found->first.size())) {
                first = at;
                found = &word;
            }
        }
        if (!found) break;
        placed += text.substr(0, first);
        placed += found->second;
        text.remove_prefix(first + found->first.size());
    }
    placed += text;
    return placed;
}

}  // namespace tallyscope::testing
