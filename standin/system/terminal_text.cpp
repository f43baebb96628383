#include "terminal_text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace tallyscope::standin {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

struct character {
    char32_t code;
    std::size_t size;  // its bytes
};

// The UTF-8 character at the start of `text`; none when its first byte begins none (a stray
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF, or cut short).
std::optional<character> utf8_character(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return character{lead, 1};
    std::size_t size = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        code = lead & 0x07u;
    } else {
        return std::nullopt;
    }
    if (text.size() < size) return std::nullopt;
    for (std::size_t i = 1; i < size; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0u) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3Fu);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[size] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return character{code, size};
}

bool steers_a_terminal(char32_t code) {
    return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F) ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// Which bytes are printable ASCII; and those with the line end and the tab.
constexpr std::array<bool, 256> plain_table(bool lines) {
    std::array<bool, 256> plain{};
    for (std::size_t byte = 0x20; byte < 0x7F; ++byte) plain[byte] = true;
    plain['\n'] = plain['\t'] = lines;
    return plain;
}
constexpr std::array<bool, 256> plain_bytes = plain_table(false);
constexpr std::array<bool, 256> plain_in_lines = plain_table(true);

constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;

// The high bit of each of the eight bytes that is `byte`, and of no other.
constexpr std::uint64_t bytes_equal(std::uint64_t word, unsigned char byte) {
    constexpr std::uint64_t lows = ~highs;
    const std::uint64_t differs = word ^ (byte * ones);
    return ~(((differs & lows) + lows) | differs | lows);
}

// Whether any of the eight bytes may be other than printable ASCII (or, where `lines`, a line
// feed or a tab): one below 0x20, or 0x7F and above. A byte below 0x20 is always marked; a borrow
// may mark the byte above it too, and a carry reaches the next byte only from 0xFF, which counts
// itself: a byte may be marked that is plain, never the other way round.
constexpr bool maybe_not_plain(std::uint64_t word, bool lines) {
    std::uint64_t below_space = (word - 0x20 * ones) & ~word & highs;
    const std::uint64_t delete_or_above = ((word + ones) | word) & highs;
    if ((below_space | delete_or_above) == 0) return false;
    if (!lines || delete_or_above != 0) return true;
    below_space &= ~(bytes_equal(word, '\n') | bytes_equal(word, '\t'));
    return below_space != 0;
}

void append_hex(std::string& out, std::uint32_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += hex_digits[(value >> shift) & 0xF];
}

}  // namespace

std::string capped_text(std::string_view text, std::size_t most) {
    if (text.size() <= most) return std::string(text);
    std::size_t kept = most;
    // Back to the start of a character: a continuation byte is never the first kept out.
    while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0u) == 0x80) --kept;
    return std::string(text.substr(0, kept)) + "... [" + std::to_string(text.size() - kept) +
           " bytes cut]";
}

std::string text_for_terminal(std::string_view text, terminal_layout layout) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        // A run of printable ASCII, which no terminal takes for a command, is kept as it is, and
        // so are line ends and tabs where lines are kept.
        const bool lines = layout == terminal_layout::lines;
        const auto& kept = lines ? plain_in_lines : plain_bytes;
        std::size_t plain = 0;
        for (;;) {
            // Eight bytes at a time, and where they may hold another, each of them.
            std::size_t next = text.size();
            if (plain + sizeof(std::uint64_t) <= text.size()) {
                std::uint64_t word;
                std::memcpy(&word, text.data() + plain, sizeof word);
                if (!maybe_not_plain(word, lines)) {
                    plain += sizeof word;
                    continue;
                }
                next = plain + sizeof word;
            }
            while (plain < next && kept[static_cast<unsigned char>(text[plain])]) ++plain;
            if (plain < next || plain == text.size()) break;
        }
        if (plain > 0) {
            out += text.substr(0, plain);
            text.remove_prefix(plain);
            continue;
        }
        const auto found = utf8_character(text);
        if (!found) {
            out += "\\x";
            append_hex(out, static_cast<unsigned char>(text[0]), 2);
            text.remove_prefix(1);
            continue;
        }
        const char32_t code = found->code;
        const bool layout_kept =
            layout == terminal_layout::lines &&
            (code == '\n' || code == '\t' || (code == '\r' && text.size() > 1 && text[1] == '\n'));
        if (!steers_a_terminal(code) || layout_kept) {
            out += text.substr(0, found->size);
        } else if (code < 0x80) {
            out += "\\x";
            append_hex(out, code, 2);
        } else {
            out += "\\u";
            append_hex(out, code, 4);
        }
        text.remove_prefix(found->size);
    }
    return out;
}

}  // namespace tallyscope::standin
