#pragma once
// The form of an input of the audio reader's fuzz target: the file's extension, a zero byte, then
// the file's content. An input without a zero byte among its first bytes is all content, in a
// file without an extension.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallyscope::reliability {

inline constexpr std::size_t longest_extension = 8;

struct audio_input {
    std::string extension;  // only letters, digits and '+'; others become '_'
    std::span<const std::uint8_t> content;
};

inline audio_input split_audio_input(std::span<const std::uint8_t> input) {
    const auto head = input.first(std::min(input.size(), longest_extension + 1));
    const auto end = std::find(head.begin(), head.end(), std::uint8_t(0));
    if (end == head.end()) return {{}, input};
    std::string extension(head.begin(), end);
    for (char& c : extension) {
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+';
        if (!kept) c = '_';
    }
    return {extension, input.subspan(extension.size() + 1)};
}

inline std::vector<std::uint8_t> make_audio_input(std::string_view extension,
                                                  std::span<const std::uint8_t> content) {
    std::vector<std::uint8_t> input(extension.begin(), extension.end());
    input.push_back(0);
    input.insert(input.end(), content.begin(), content.end());
    return input;
}

}  // namespace tallyscope::reliability
