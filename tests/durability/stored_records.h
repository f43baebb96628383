#pragma once
// The stored configuration read the way any reader of the format would, without the module's code:
// a sequence of records, each a 16-byte GUID, a 4-byte little-endian payload size and the
// payload. A whole store holds 116 of them, one per persisted variable: 113 counters of 4 bytes,
// the monitor switch of 1 byte and two texts.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyscope::durability {

using byte_string = std::vector<std::uint8_t>;
using stored_guid = std::array<std::uint8_t, 16>;

// The stored bytes of a GUID written as {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: Data1, Data2 and
// Data3 little-endian, then the eight bytes of Data4 in order.
stored_guid guid_bytes(std::string_view text);

// The variables that a whole store is checked by.
inline constexpr std::string_view monitor_events_guid = "{2FBF9E5C-BA45-4686-B9FE-60D58FC94124}";
inline constexpr std::string_view version_history_guid = "{DA2783C8-D271-4D41-A99B-58A450E04928}";
inline constexpr std::string_view last_version_guid = "{AADAEB26-644F-405C-BA39-F299153510AF}";
inline constexpr std::string_view sessions_guid = "{70622E33-47AF-461B-A95B-08798366F2BB}";
inline constexpr std::string_view event_sessions_guid = "{24984866-CA86-44C2-8F08-190B8ABDE08C}";

struct record {
    stored_guid guid;
    byte_string payload;
};

// The records of `stream`; nothing when it does not end exactly after a whole record.
std::optional<std::vector<record>> split_records(const byte_string& stream);

// What keeps `stream` from being a whole store; empty when it is one.
std::string store_fault(const byte_string& stream);

// The counter `guid` of a whole store.
std::uint32_t counter(const byte_string& stream, std::string_view guid);
// `stream` with the counter `guid` set to `value`.
byte_string with_counter(const byte_string& stream, std::string_view guid, std::uint32_t value);

byte_string read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const byte_string& content);

}  // namespace tallyscope::durability
