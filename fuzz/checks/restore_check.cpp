#include "restore_check.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "persistence.h"
#include "restore_round.h"

namespace tallyscope::reliability {

namespace {

using bytes = std::vector<std::uint8_t>;
using byte_span = std::span<const std::uint8_t>;

constexpr std::size_t header_size = guid_size + 4;

std::uint32_t read_le32(byte_span four) noexcept {
    return std::uint32_t{four[0]} | std::uint32_t{four[1]} << 8 | std::uint32_t{four[2]} << 16 |
           std::uint32_t{four[3]} << 24;
}

bytes default_payload(const catalogue_row& row) {
    switch (row.type) {
        case var_type::u32:
            return {static_cast<std::uint8_t>(row.default_value),
                    static_cast<std::uint8_t>(row.default_value >> 8),
                    static_cast<std::uint8_t>(row.default_value >> 16),
                    static_cast<std::uint8_t>(row.default_value >> 24)};
        case var_type::boolean:
            return {static_cast<std::uint8_t>(row.default_value != 0)};
        case var_type::text:
            break;
    }
    return {};
}

// The 16 stored bytes of a GUID as two numbers, which compare without memcmp: libFuzzer hooks
// every memcmp call, and the checks should neither cost it time nor steer it.
using guid_key = std::pair<std::uint64_t, std::uint64_t>;

guid_key key_of(byte_span id) noexcept {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        high = high << 8 | id[i];
        low = low << 8 | id[8 + i];
    }
    return {high, low};
}

// The catalogue row whose GUID is stored as `id`, by index.
std::optional<std::size_t> row_of(byte_span id) {
    using entry = std::pair<guid_key, std::size_t>;
    static const auto sorted = [] {
        std::array<entry, catalogue_size> out{};
        for (std::size_t i = 0; i < catalogue_size; ++i)
            out[i] = {key_of(encode_guid(catalogue[i].guid)), i};
        std::sort(out.begin(), out.end());
        return out;
    }();
    const guid_key key = key_of(id);
    const auto found = std::lower_bound(sorted.begin(), sorted.end(), entry{key, 0});
    if (found == sorted.end() || found->first != key) return std::nullopt;
    return found->second;
}

// The payload a variable of `row` holds after reading `payload`, the bytes of its record that the
// stream still had.
void take(const catalogue_row& row, byte_span payload, bytes& value) {
    switch (row.type) {
        case var_type::u32:
            if (payload.size() >= 4) value.assign(payload.begin(), payload.begin() + 4);
            break;
        case var_type::boolean:
            if (!payload.empty()) value = {static_cast<std::uint8_t>(payload[0] != 0)};
            break;
        case var_type::text:
            value.assign(payload.begin(), std::find(payload.begin(), payload.end(), 0));
            break;
    }
}

// A plain reading of the records, written apart from config_io so that the two can be compared:
// the payload every variable holds afterwards (by catalogue row), starting from `before`, and
// whether the stream ended inside a record's size or payload.
struct reading {
    std::vector<bytes> payloads;
    bool truncated = false;
};

reading read_plainly(byte_span input, const std::vector<bytes>& before) {
    reading out{before};
    std::size_t at = 0;
    while (input.size() - at >= guid_size) {
        const auto id = input.subspan(at, guid_size);
        at += guid_size;
        if (input.size() - at < 4) {
            out.truncated = true;
            break;
        }
        const std::uint32_t size = read_le32(input.subspan(at, 4));
        at += 4;
        const auto payload = input.subspan(at, std::min<std::size_t>(size, input.size() - at));
        if (const auto row = row_of(id)) take(catalogue[*row], payload, out.payloads[*row]);
        if (payload.size() < size) {
            out.truncated = true;
            break;
        }
        at += size;
    }
    return out;
}

std::string hex(byte_span data) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const auto byte : data) {
        if (!out.empty()) out += ' ';
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return "[" + out + "]";
}

// A counter saves 4 bytes, a switch the byte 0 or 1, a text its bytes, which hold no zero byte.
bool saved_as_its_type(const catalogue_row& row, byte_span payload) {
    switch (row.type) {
        case var_type::u32:
            return payload.size() == 4;
        case var_type::boolean:
            return payload.size() == 1 && payload[0] <= 1;
        case var_type::text:
            break;
    }
    return std::find(payload.begin(), payload.end(), 0) == payload.end();
}

// Checks that `saved` is one record per catalogue row in the reverse of catalogue order, each of
// its type's size, with nothing after the last, and gives the payloads by catalogue row.
std::string split_save(const bytes& saved, std::vector<bytes>& payloads) {
    payloads.assign(catalogue_size, {});
    std::size_t at = 0;
    for (std::size_t n = 0; n < catalogue_size; ++n) {
        const std::size_t index = catalogue_size - 1 - n;
        const catalogue_row& row = catalogue[index];
        const std::string where = "record " + std::to_string(n + 1) + " of the save";
        if (saved.size() - at < header_size) return "the save ends inside " + where;
        const byte_span header(saved.data() + at, header_size);
        if (row_of(header.first(guid_size)) != index)
            return where + " is not " + std::string(row.name) + ": " + hex(header.first(guid_size));
        const std::uint32_t size = read_le32(header.subspan(guid_size));
        at += header_size;
        if (saved.size() - at < size) return "the payload of " + where + " runs past the end";
        const byte_span payload(saved.data() + at, size);
        at += size;
        if (!saved_as_its_type(row, payload))
            return std::string(row.name) + " is saved as " + hex(payload);
        payloads[index].assign(payload.begin(), payload.end());
    }
    if (at != saved.size())
        return std::to_string(saved.size() - at) + " bytes follow the last record of the save";
    return {};
}

const char* name_of(starting_store from) {
    return from == starting_store::fresh ? "a fresh store" : "a store of distinct values";
}

// The payloads a store holds before the restore, by catalogue row.
std::vector<bytes> payloads_before(starting_store from) {
    std::vector<bytes> payloads;
    if (from == starting_store::fresh) {
        for (const auto& row : catalogue) payloads.push_back(default_payload(row));
    } else if (auto broken = split_save(restore_then_save({}, from).saved, payloads);
               !broken.empty()) {
        throw std::logic_error("the save of " + std::string(name_of(from)) + ": " + broken);
    }
    return payloads;
}

std::string compare(byte_span input, starting_store from, bytes& saved) {
    static const std::vector<bytes> before[] = {payloads_before(starting_store::fresh),
                                                payloads_before(starting_store::distinct)};
    const restore_round round = restore_then_save(input, from);
    if (!round.token_passed_on) return "a stream operation did not receive the caller's token";
    const reading expected = read_plainly(input, before[static_cast<std::size_t>(from)]);
    if (round.truncated != expected.truncated)
        return round.truncated
                   ? "the restore ended with a truncation where the stream held whole records"
                   : "the restore ended normally inside a record's size or payload";
    std::vector<bytes> payloads;
    if (auto broken = split_save(round.saved, payloads); !broken.empty()) return broken;
    for (std::size_t i = 0; i < catalogue_size; ++i)
        if (payloads[i] != expected.payloads[i])
            return std::string(catalogue[i].name) + " holds " + hex(payloads[i]) +
                   " after the restore where the records give " + hex(expected.payloads[i]);
    saved = round.saved;
    return {};
}

// Into both kinds of store, so that a value left unchanged is told apart from a default; then
// the save of the fresh one round again.
std::string compare(byte_span input) {
    bytes saved;
    for (const auto from : {starting_store::distinct, starting_store::fresh})
        if (auto broken = compare(input, from, saved); !broken.empty())
            return "restoring into " + std::string(name_of(from)) + ": " + broken;
    const restore_round again = restore_then_save(saved, starting_store::fresh);
    if (again.truncated) return "restoring the save ended with a truncation";
    if (again.saved != saved) return "restoring the save and saving again gives other bytes";
    return {};
}

}  // namespace

std::string check_restore(std::span<const std::uint8_t> input) {
    try {
        return compare(input);
    } catch (const std::exception& error) {
        return std::string("unexpected exception: ") + error.what();
    }
}

}  // namespace tallyscope::reliability
