#include "report_formats.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace tallyscope::formats {

namespace {

// A number text under construction: keeps at most scratch_size - 1 characters and drops the rest.
class scratch {
  public:
    void put(char c) noexcept {
        if (size_ < scratch_size - 1) data_[size_++] = c;
    }
    void put(std::string_view text) noexcept {
        for (const char c : text) put(c);
    }
    void put_zeros(std::size_t count) noexcept {
        for (std::size_t i = 0; i < count; ++i) put('0');
    }
    std::string_view view() const noexcept { return {data_, size_}; }

  private:
    char data_[scratch_size];
    std::size_t size_ = 0;
};

// The digits of `value`, most significant first, in the tail of `buffer`.
std::string_view digits_of(std::uint64_t value, char (&buffer)[scratch_size]) noexcept {
    char* const end = buffer + scratch_size;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return {p, static_cast<std::size_t>(end - p)};
}

constexpr int decimal_places = 7;
constexpr double scale = 1e7;
constexpr double two_to_the_63 = 9223372036854775808.0;

// The scaled value in digits with the point put in before the last seven.
void put_scaled(scratch& text, std::int64_t scaled) noexcept {
    char buffer[scratch_size];
    const std::string_view digits = digits_of(static_cast<std::uint64_t>(scaled), buffer);
    if (digits.size() > decimal_places) {
        text.put(digits.substr(0, digits.size() - decimal_places));
        text.put('.');
        text.put(digits.substr(digits.size() - decimal_places));
    } else {
        text.put("0.");
        text.put_zeros(decimal_places - digits.size());
        text.put(digits);
    }
}

// The exact digits of a large value rounded to seven places; the full text of the largest double
// is 317 characters, and only its first 63 are kept.
void put_exact(scratch& text, double value) noexcept {
    char buffer[std::numeric_limits<double>::max_exponent10 + 16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, decimal_places);
    if (result.ec == std::errc())
        text.put(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

struct number_and_unit {
    std::uint64_t number;
    std::string_view unit;
};

template <std::size_t count>
void append_parts(std::string& out, const number_and_unit (&parts)[count]) {
    for (const number_and_unit& part : parts) {
        append_count(out, part.number);
        out += part.unit;
    }
}

}  // namespace

void append_count(std::string& out, std::uint64_t value) {
    char buffer[scratch_size];
    out += digits_of(value, buffer);
}

void append_signed(std::string& out, std::int64_t value) {
    if (value < 0) out += '-';
    // The magnitude of the most negative value does not fit the signed type, so negate unsigned.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    append_count(out, magnitude);
}

void append_decimal(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    scratch text;
    if (value < 0) {
        text.put('-');
        value = -value;
    }
    if (std::isinf(value)) {
        text.put("inf");
    } else {
        const double scaled = std::floor(value * scale + 0.5);
        if (scaled < two_to_the_63)
            put_scaled(text, static_cast<std::int64_t>(scaled));
        else
            put_exact(text, value);
    }
    out += text.view();
}

void append_duration(std::string& out, std::uint64_t seconds) {
    const number_and_unit parts[] = {{seconds / 86400, "d "},
                                     {seconds / 3600 % 24, "h "},
                                     {seconds / 60 % 60, "m "},
                                     {seconds % 60, "s"}};
    append_parts(out, parts);
}

std::int64_t truncate_to_int64(double value) {
    if (std::isnan(value)) return 0;
    if (value >= two_to_the_63) return std::numeric_limits<std::int64_t>::max();
    if (value < -two_to_the_63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

void append_reset_line(std::string& out, const stamp_values& stamp) {
    out += "(last reset: ";
    const number_and_unit parts[] = {{stamp.year, "-"},    {stamp.month, "-"},
                                     {stamp.day, "  "},    {stamp.hour, "h "},
                                     {stamp.minute, "m "}, {stamp.second, "s)"}};
    append_parts(out, parts);
}

}  // namespace tallyscope::formats
