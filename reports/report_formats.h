#pragma once
// The texts that every report writes for its numbers, times and reset stamps. Each function
// appends to the line being built; number texts are assembled in scratch buffers of
// `scratch_size` characters, so no number text is longer than 63 characters.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tallyscope::formats {

inline constexpr std::size_t scratch_size = 64;

// Decimal digits, no sign, no padding, no separators; zero is "0".
void append_count(std::string& out, std::uint64_t value);
// As the count, with "-" before a negative value.
void append_signed(std::string& out, std::int64_t value);
// Fixed point with exactly seven digits after the point, rounded half up at the eighth:
// 50 gives "50.0000000", 99.99999996 gives "100.0000000", -0.25 gives "-0.2500000".
// Not a number gives "nan", infinities "inf" and "-inf". A finite value whose scaled form does
// not fit a signed 64-bit integer (9.2e11 and above) gives the exact digits of the value rounded
// to seven places, as printf's "%.7f" writes them. Every text is cut at 63 characters, so a
// value of 1e55 or more loses the end of its digits: such values are never tallied, only a
// position the host reports could be that large.
void append_decimal(std::string& out, double value);
// "D d H h M m S s" with all four parts always present: 90061 gives "1d 1h 1m 1s".
void append_duration(std::string& out, std::uint64_t seconds);

// Truncation toward zero to a signed 64-bit integer. A value outside that range saturates at its
// nearest end and not a number gives 0, where a plain conversion would be undefined.
std::int64_t truncate_to_int64(double value);
// A session's double count of seconds as whole seconds: truncated toward zero to a signed
// 64-bit integer, then taken as unsigned 64-bit for the parts of a duration.
inline std::uint64_t session_whole_seconds(double seconds) {
    return static_cast<std::uint64_t>(truncate_to_int64(seconds));
}

// The six fields of a reset stamp, as stored (UTC).
struct stamp_values {
    std::uint32_t year;
    std::uint32_t month;
    std::uint32_t day;
    std::uint32_t hour;
    std::uint32_t minute;
    std::uint32_t second;
};
// A stamp of year 0 means the group was never stamped: it has no reset line.
constexpr bool has_reset_line(const stamp_values& stamp) noexcept { return stamp.year != 0; }
// "(last reset: 2011-3-7  14h 5m 9s)": no zero padding, two spaces between date and time.
void append_reset_line(std::string& out, const stamp_values& stamp);

}  // namespace tallyscope::formats
