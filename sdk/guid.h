#pragma once
// The identity of everything the host and a component exchange: a 128-bit GUID in the Windows
// layout, written in code as its registry text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include <compare>
#include <cstdint>
#include <string_view>

#if defined(_WIN32)
// Windows declares GUID itself; its own comparison operators are switched off (the build defines
// _NO_SYS_GUID_OPERATOR_EQ_ everywhere) so that the constexpr ones below serve both platforms.
#ifndef _NO_SYS_GUID_OPERATOR_EQ_
#define _NO_SYS_GUID_OPERATOR_EQ_
#endif
#include <guiddef.h>
#else
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
#endif

constexpr bool operator==(const GUID& a, const GUID& b) noexcept {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

constexpr std::strong_ordering operator<=>(const GUID& a, const GUID& b) noexcept {
    if (auto c = a.Data1 <=> b.Data1; c != 0) return c;
    if (auto c = a.Data2 <=> b.Data2; c != 0) return c;
    if (auto c = a.Data3 <=> b.Data3; c != 0) return c;
    for (int i = 0; i < 8; ++i)
        if (auto c = a.Data4[i] <=> b.Data4[i]; c != 0) return c;
    return std::strong_ordering::equal;
}

namespace guid_text {

constexpr int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::uint32_t hex_field(std::string_view text, std::size_t at, std::size_t digits) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int d = hex_digit(text[at + i]);
        if (d < 0) throw "GUID text holds a character that is not a hexadecimal digit";
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return value;
}

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; in a constant expression a malformed text
// is a compile error.
constexpr GUID parse(std::string_view text) {
    if (text.size() != 38 || text[0] != '{' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-' || text[37] != '}')
        throw "GUID text must have the form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    GUID g{hex_field(text, 1, 8),
           static_cast<std::uint16_t>(hex_field(text, 10, 4)),
           static_cast<std::uint16_t>(hex_field(text, 15, 4)),
           {}};
    g.Data4[0] = static_cast<std::uint8_t>(hex_field(text, 20, 2));
    g.Data4[1] = static_cast<std::uint8_t>(hex_field(text, 22, 2));
    for (std::size_t i = 0; i < 6; ++i)
        g.Data4[2 + i] = static_cast<std::uint8_t>(hex_field(text, 25 + 2 * i, 2));
    return g;
}

}  // namespace guid_text

consteval GUID operator""_guid(const char* text, std::size_t size) {
    return guid_text::parse(std::string_view(text, size));
}

inline constexpr GUID null_guid{};
