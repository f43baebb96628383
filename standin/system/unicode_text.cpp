/*
 * Walks text one code point at a time to check, measure and cut it, and folds it for comparison.
 * The measuring and cutting loops share one decoder, which also gives a size for bytes that are
 * not UTF-8, so each loop keeps moving through damaged text. Folding works on the whole trimmed
 * text at once, with a short path for ASCII. Nothing is kept between calls.
 */
#include "unicode_text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tallyscope::standin {

namespace {

constexpr std::string_view ellipsis = "\u2026";
constexpr std::string_view blanks = " \t\r\n\f\v";

// The result is a view into the caller's text; text of blanks alone gives an empty one.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The code point at `at` and its size in bytes; a byte that starts no UTF-8 character is one
// character of its own, of one column.
struct decoded {
    utf8proc_int32_t point;
    std::size_t size;
    bool valid;
};

decoded decode(std::string_view text, std::size_t at) {
    utf8proc_int32_t point = 0;
    const auto size = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                                       static_cast<utf8proc_ssize_t>(text.size() - at), &point);
    // A size of 1, not 0 or the negative error code, keeps the callers' loops advancing past a bad
    // byte.
    if (size <= 0) return {-1, 1, false};
    return {point, static_cast<std::size_t>(size), true};
}

std::size_t columns_of(const decoded& character) {
    if (!character.valid) return 1;
    const int width = utf8proc_charwidth(character.point);
    // Zero-width characters, such as combining marks, add nothing to the count.
    return width > 0 ? static_cast<std::size_t>(width) : 0;
}

}  // namespace

bool is_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const decoded character = decode(text, at);
        if (!character.valid) return false;
        at += character.size;
    }
    return true;
}

std::string folded_text(std::string_view text) {
    const std::string_view kept = trimmed(text);
    // ASCII is its own normal form, and its case folding is that of A to Z: most tags are folded
    // at a fraction of what the whole mapping costs.
    if (std::all_of(kept.begin(), kept.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string folded(kept);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return folded;
    }
    utf8proc_uint8_t* mapped = nullptr;
    const auto size = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(kept.data()),
        static_cast<utf8proc_ssize_t>(kept.size()), &mapped,
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
    // The mapping fails on invalid UTF-8; such text comes back trimmed but with its case
    // unchanged.
    if (size < 0) return std::string(kept);
    // The library allocates the result with malloc and leaves it to the caller, hence free and not
    // delete.
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
    return std::string(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(size));
}

// The part is searched for as it stands: a capital ASCII letter in it can never match, and an
// empty part matches any text.
bool holds_folded(std::string_view text, std::string_view folded_part) {
    return folded_text(text).find(folded_part) != std::string::npos;
}

std::size_t display_width(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        // Printable ASCII takes a column a character.
        if (text[at] >= 0x20 && text[at] < 0x7F) {
            ++columns;
            ++at;
            continue;
        }
        const decoded character = decode(text, at);
        columns += columns_of(character);
        at += character.size;
    }
    return columns;
}

std::string fitted_to_width(std::string_view text, std::size_t columns) {
    if (display_width(text) <= columns) return std::string(text);
    // Must come before the subtraction below, which is unsigned and would wrap around at 0.
    if (columns == 0) return {};
    // Whole graphemes, while they leave a column for the ellipsis.
    const std::size_t room = columns - display_width(ellipsis);
    // `kept` is the byte where the last cluster known to fit ends, `used` the columns up to there,
    // and `cluster_columns` those of the cluster still being read. "abcdef" in 4 columns leaves
    // room for 3: at "e" the cluster "d" would make 4, so the loop stops with 3 bytes kept and the
    // result is "abc" and the ellipsis.
    std::size_t kept = 0, used = 0, cluster_columns = 0;
    utf8proc_int32_t previous = -1, state = 0;
    for (std::size_t at = 0; at < text.size();) {
        const decoded character = decode(text, at);
        const bool breaks = previous < 0 || !character.valid ||
                            utf8proc_grapheme_break_stateful(previous, character.point, &state);
        // A cluster is counted only when the next one starts, since marks that follow may still
        // belong to it.
        if (breaks) {
            if (used + cluster_columns > room) break;
            used += cluster_columns;
            kept = at;
            cluster_columns = 0;
        }
        cluster_columns += columns_of(character);
        previous = character.valid ? character.point : -1;
        // The break state describes the run of characters before the bad byte and must not carry
        // over to those after it.
        if (!character.valid) state = 0;
        at += character.size;
    }
    return std::string(text.substr(0, kept)) + std::string(ellipsis);
}

}  // namespace tallyscope::standin
