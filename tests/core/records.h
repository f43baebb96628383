#pragma once
// Building and reading stored configurations in tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "catalogue.h"
#include "memory_stream.h"
#include "persistence.h"
#include "store.h"

namespace tallyscope::testing {

inline bytes u32_payload(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

inline bytes text_payload(std::string_view text) { return bytes(text.begin(), text.end()); }

// A record whose size field says `declared`, followed by `payload` (which may be shorter or
// longer).
inline bytes record(const GUID& guid, std::uint32_t declared, const bytes& payload) {
    const auto id = encode_guid(guid);
    bytes out(id.begin(), id.end());
    const auto size = u32_payload(declared);
    out.insert(out.end(), size.begin(), size.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline bytes record(const GUID& guid, const bytes& payload) {
    return record(guid, static_cast<std::uint32_t>(payload.size()), payload);
}

inline bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline const std::string utf8_text = "1.1.11, 2.0 b\xC3\xA9ta \xE2\x9C\x93 \xE6\x97\xA5";

struct parsed_record {
    GUID guid;
    bytes payload;
};

// Splits a well-formed stored configuration into its records.
inline std::vector<parsed_record> parse_records(const bytes& stream) {
    std::vector<parsed_record> out;
    std::size_t at = 0;
    while (at + 20 <= stream.size()) {
        guid_bytes id{};
        std::copy(stream.begin() + static_cast<std::ptrdiff_t>(at),
                  stream.begin() + static_cast<std::ptrdiff_t>(at + 16), id.begin());
        const std::uint32_t size =
            std::uint32_t{stream[at + 16]} | std::uint32_t{stream[at + 17]} << 8 |
            std::uint32_t{stream[at + 18]} << 16 | std::uint32_t{stream[at + 19]} << 24;
        const auto first = stream.begin() + static_cast<std::ptrdiff_t>(at + 20);
        out.push_back({decode_guid(id), bytes(first, first + static_cast<std::ptrdiff_t>(size))});
        at += 20 + size;
    }
    return out;
}

// Gives every variable a value of its own: distinct counters (the first 4294967295), the switch
// on, and two UTF-8 texts, the second longer than one 256-byte chunk.
inline void fill_distinct(store& tallies) {
    std::uint32_t next = 0xFFFFFFFF;
    bool first_text = true;
    for_each_var(tallies.lists, [&](auto& var) {
        using type = std::remove_cvref_t<decltype(var)>;
        if constexpr (std::is_same_v<type, cfg_uint>) {
            var = next;
            next = next * 2654435761u + 12345u;
        } else if constexpr (std::is_same_v<type, cfg_bool>) {
            var = true;
        } else {
            var = first_text ? utf8_text : std::string(700, 'x') + utf8_text;
            first_text = false;
        }
    });
}

inline bytes save(store& tallies) {
    memory_writer writer;
    abort_callback_dummy abort;
    config_io(tallies).save(writer, abort);
    return writer.content;
}

}  // namespace tallyscope::testing
