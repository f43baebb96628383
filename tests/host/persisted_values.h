#pragma once
// Reads and writes every persisted variable of a store through its stored form, so that a test
// can compare all 116 of them by name without listing them.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "memory_stream.h"
#include "store.h"

namespace tallyscope::testing {

using persisted_values = std::map<std::string, bytes, std::less<>>;

inline bytes u32_payload(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

inline bytes text_payload(std::string_view text) { return bytes(text.begin(), text.end()); }

inline persisted_values read_all(const store& values) {
    persisted_values out;
    for (auto* writer = values.lists.writers; writer; writer = writer->get_next()) {
        const auto& var = static_cast<const cfg_var&>(*writer);
        writer->get_data_raw(out[std::string(var.row().name)]);
    }
    return out;
}

// Gives every variable a value of its own that no reset produces: counters 1000 and up, the
// switch on, texts their own name.
inline void fill_all(store& values) {
    std::uint32_t next = 1000;
    abort_callback_dummy abort;
    for (auto* reader = values.lists.readers; reader; reader = reader->get_next()) {
        const auto& row = static_cast<cfg_var&>(*reader).row();
        memory_reader payload(row.type == var_type::u32       ? u32_payload(next++)
                              : row.type == var_type::boolean ? bytes{1}
                                                              : text_payload(row.name));
        reader->set_data_raw(payload, abort);
    }
}

}  // namespace tallyscope::testing
