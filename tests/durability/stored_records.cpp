/*
 * Splits a store into records, judges whether it is whole, and reads or replaces single counters
 * in its bytes. Both counter functions find their place through one walk over the records, which
 * steps from head to head by the stored sizes. Malformed GUID texts and absent counters throw,
 * while a damaged stream is reported through the return value of split_records or store_fault.
 */
#include "stored_records.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace tallyscope::durability {

namespace {

// The message in store_fault spells this number out as well, so the two must change together.
constexpr std::size_t whole_store_records = 116;
// 16 bytes of GUID and 4 of payload size; the payload starts right after them.
constexpr std::size_t record_head = 20;

std::uint32_t little_endian(const std::uint8_t* bytes) {
    // Each byte is widened before its shift: as a plain int, a top byte of 128 or more would be
    // shifted into the sign bit.
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

std::uint8_t hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    throw std::invalid_argument("not a GUID");
}

// The payload of a counter record, where the counter is stored in `stream`.
std::size_t counter_offset(const byte_string& stream, std::string_view guid) {
    const stored_guid wanted = guid_bytes(guid);
    for (std::size_t at = 0; at + record_head <= stream.size();) {
        const std::uint32_t size = little_endian(&stream[at + 16]);
        // A record with the wanted GUID counts only if its payload is 4 bytes and lies wholly
        // inside the stream, so callers can use four bytes from the offset unchecked.
        if (std::equal(wanted.begin(), wanted.end(),
                       stream.begin() + static_cast<std::ptrdiff_t>(at)) &&
            size == 4 && at + record_head + 4 <= stream.size())
            return at + record_head;
        at += record_head + size;
    }
    throw std::invalid_argument("no counter " + std::string(guid) + " in the store");
}

}  // namespace

stored_guid guid_bytes(std::string_view text) {
    std::string digits;
    for (const char c : text)
        if (c != '{' && c != '}' && c != '-') digits += c;
    // Braces and dashes are dropped wherever they stand, so only the 32 digits matter.
    if (digits.size() != 32) throw std::invalid_argument("not a GUID");
    std::array<std::uint8_t, 16> in_order{};
    for (std::size_t i = 0; i < 16; ++i)
        in_order[i] =
            static_cast<std::uint8_t>(hex_digit(digits[2 * i]) << 4 | hex_digit(digits[2 * i + 1]));
    // Data1, Data2 and Data3 are stored little-endian; Data4 as it is written.
    constexpr std::array<std::size_t, 16> order{3, 2, 1,  0,  5,  4,  7,  6,
                                                8, 9, 10, 11, 12, 13, 14, 15};
    stored_guid stored{};
    // For example, {2FBF9E5C-BA45-4686-B9FE-...} is stored as 5C 9E BF 2F, 45 BA, 86 46, B9 FE and
    // so on.
    for (std::size_t i = 0; i < 16; ++i) stored[i] = in_order[order[i]];
    return stored;
}

std::optional<std::vector<record>> split_records(const byte_string& stream) {
    std::vector<record> records;
    std::size_t at = 0;
    // An empty stream skips the loop and gives an empty list, not nullopt; store_fault then
    // rejects it by its count.
    while (at < stream.size()) {
        if (stream.size() - at < record_head) return std::nullopt;
        const std::uint32_t size = little_endian(&stream[at + 16]);
        // The head is known to fit, so the subtraction cannot wrap. A 30-byte stream whose first
        // record claims 11 bytes has only 10 left and is refused.
        if (stream.size() - at - record_head < size) return std::nullopt;
        record next;
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(at), 16, next.guid.begin());
        const auto payload = stream.begin() + static_cast<std::ptrdiff_t>(at + record_head);
        next.payload.assign(payload, payload + static_cast<std::ptrdiff_t>(size));
        records.push_back(std::move(next));
        at += record_head + size;
    }
    return records;
}

std::string store_fault(const byte_string& stream) {
    const auto records = split_records(stream);
    if (!records) return "the stream does not end after a whole record";
    if (records->size() != whole_store_records)
        return std::to_string(records->size()) + " records instead of 116";
    const stored_guid monitor = guid_bytes(monitor_events_guid);
    const std::set<stored_guid> texts{guid_bytes(version_history_guid),
                                      guid_bytes(last_version_guid)};
    std::set<stored_guid> seen;
    for (const auto& r : *records) {
        // Without this, a repeated record could make up the count for a missing one.
        if (!seen.insert(r.guid).second) return "a variable is stored twice";
        // The texts may have any length, so their payloads are not checked.
        if (texts.contains(r.guid)) continue;
        if (r.guid == monitor) {
            // The switch is one byte, 0 or 1; any GUID besides it and the texts is taken for a
            // counter and must have 4 bytes.
            if (r.payload.size() != 1 || r.payload[0] > 1) return "a bad monitor switch record";
        } else if (r.payload.size() != 4) {
            return "a counter record of " + std::to_string(r.payload.size()) + " bytes";
        }
    }
    // The set holds exactly two texts, so its first and last elements are both of them, whatever
    // their order.
    if (!seen.contains(monitor) || !seen.contains(*texts.begin()) ||
        !seen.contains(*texts.rbegin()))
        return "the monitor switch or a version text is missing";
    return {};
}

std::uint32_t counter(const byte_string& stream, std::string_view guid) {
    return little_endian(&stream[counter_offset(stream, guid)]);
}

byte_string with_counter(const byte_string& stream, std::string_view guid, std::uint32_t value) {
    byte_string changed = stream;
    const std::size_t at = counter_offset(stream, guid);
    // Lowest byte first: 258 becomes 02 01 00 00. Only the payload changes, so record sizes and
    // positions stay as they were.
    for (std::size_t i = 0; i < 4; ++i) changed[at + i] = static_cast<std::uint8_t>(value >> 8 * i);
    return changed;
}

byte_string read_bytes(const std::filesystem::path& file) {
    // A file that cannot be opened reads as empty, which lets a test poll for one that does not
    // exist yet.
    std::ifstream in(file, std::ios::binary);
    return byte_string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_bytes(const std::filesystem::path& file, const byte_string& content) {
    // The temporary stream closes at the end of this statement, so its buffer is flushed before a
    // program started next reads the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(content.data()),
               static_cast<std::streamsize>(content.size()));
}

}  // namespace tallyscope::durability
