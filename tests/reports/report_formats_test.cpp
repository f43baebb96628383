// The number, time and stamp texts that every report line is made of.

#include "report_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace tallyscope::formats {
namespace {

// Checks the functions that append numbers, durations and reset stamps to a report line, mostly
// through tables of a value and its expected text. This helper gives the append functions a string
// that already holds one character and then strips that character. A function that overwrote the
// string would lose the first character of its own text here and fail the comparison. The reset
// line takes several fields, so its tests call it directly.
template <class T>
std::string text_of(void (*append)(std::string&, T), T value) {
    std::string out = "<";  // appends keep what the line already holds
    append(out, value);
    return out.substr(1);
}

// GoogleTest calls `PrintTo` to show the parameter, so a failing row is reported by its expected
// text and not as raw bytes.
struct decimal_case {
    double value;
    const char* text;
    friend void PrintTo(const decimal_case& c, std::ostream* out) { *out << c.text; }
};

class decimal_format : public ::testing::TestWithParam<decimal_case> {};

TEST_P(decimal_format, writes_seven_places) {
    EXPECT_EQ(text_of(append_decimal, GetParam().value), GetParam().text);
}

constexpr double infinity = std::numeric_limits<double>::infinity();

// Values are rounded at the seventh place, with carry: 99.99999996 becomes 100.0000000, while
// 0.00000004 falls to 0.0000000. For a tie, 0.09765625 is 976562.5 ten-millionths and must give
// 976563; rounding half to even would give 976562. Negative zero is not below zero and gets no
// minus, unlike -0.00000001.
INSTANTIATE_TEST_SUITE_P(
    values, decimal_format,
    ::testing::Values(decimal_case{50, "50.0000000"}, decimal_case{100.0 / 3, "33.3333333"},
                      decimal_case{200.0 / 3, "66.6666667"}, decimal_case{0, "0.0000000"},
                      decimal_case{0.5, "0.5000000"}, decimal_case{123.456, "123.4560000"},
                      decimal_case{99.99999996, "100.0000000"}, decimal_case{100, "100.0000000"},
                      decimal_case{0.0000001, "0.0000001"}, decimal_case{0.00000004, "0.0000000"},
                      decimal_case{1234567.25, "1234567.2500000"},
                      decimal_case{-0.25, "-0.2500000"}, decimal_case{-123.456, "-123.4560000"},
                      // A value that rounds to zero keeps its sign.
                      decimal_case{-0.00000001, "-0.0000000"}, decimal_case{-0.0, "0.0000000"},
                      decimal_case{std::nan(""), "nan"}, decimal_case{-std::nan(""), "nan"},
                      decimal_case{infinity, "inf"}, decimal_case{-infinity, "-inf"},
                      // Too large for the scaled 64-bit form: the exact digits instead.
                      decimal_case{1e30, "1000000000000000019884624838656.0000000"},
                      decimal_case{-1e30, "-1000000000000000019884624838656.0000000"},
                      decimal_case{922337203685.4775, "922337203685.4775391"},
                      decimal_case{4294967295.0 * 100, "429496729500.0000000"},
                      // An eighth place of exactly 5 rounds away from zero, where printf's
                      // rounding of the binary value would go the other way for some.
                      decimal_case{0.09765625, "0.0976563"}, decimal_case{0.48828125, "0.4882813"},
                      // The volume is a float: its digits are the float's, widened exactly.
                      decimal_case{double{-100.123456f}, "-100.1234589"}));

// 1e300 has 301 digits before the point, so the cut drops the point and the decimals too. The
// minus counts toward the 63 characters, which leaves 62 digits for the negative value.
TEST(decimal_format, cuts_every_text_at_63_characters) {
    const std::string huge = text_of(append_decimal, 1e300);
    EXPECT_EQ(huge.size(), 63u);
    EXPECT_EQ(huge.substr(0, 4), "1000");
    const std::string negative = text_of(append_decimal, -1e300);
    EXPECT_EQ(negative.size(), 63u);
    EXPECT_EQ(negative.substr(0, 5), "-1000");
    EXPECT_EQ(text_of(append_decimal, std::numeric_limits<double>::max()).size(), 63u);
}

struct duration_case {
    std::uint64_t seconds;
    const char* text;
    friend void PrintTo(const duration_case& c, std::ostream* out) { *out << c.seconds; }
};

class duration_format : public ::testing::TestWithParam<duration_case> {};

TEST_P(duration_format, writes_all_four_parts) {
    EXPECT_EQ(text_of(append_duration, GetParam().seconds), GetParam().text);
}

// All four parts are written even when they are zero, and days are the largest unit, so they grow
// without limit. 4294967295 seconds are 49710 days with 23295 left over, which is 6h 28m 15s.
INSTANTIATE_TEST_SUITE_P(
    seconds, duration_format,
    ::testing::Values(duration_case{0, "0d 0h 0m 0s"}, duration_case{59, "0d 0h 0m 59s"},
                      duration_case{60, "0d 0h 1m 0s"}, duration_case{3599, "0d 0h 59m 59s"},
                      duration_case{3600, "0d 1h 0m 0s"}, duration_case{86399, "0d 23h 59m 59s"},
                      duration_case{86400, "1d 0h 0m 0s"}, duration_case{90061, "1d 1h 1m 1s"},
                      duration_case{4294967295u, "49710d 6h 28m 15s"},
                      duration_case{std::numeric_limits<std::uint64_t>::max(),
                                    "213503982334601d 7h 0m 15s"}));

TEST(count_format, writes_plain_digits_up_to_64_bits) {
    EXPECT_EQ(text_of(append_count, std::uint64_t{0}), "0");
    EXPECT_EQ(text_of(append_count, std::uint64_t{7}), "7");
    EXPECT_EQ(text_of(append_count, std::uint64_t{1000}), "1000");
    EXPECT_EQ(text_of(append_count, std::uint64_t{4294967295u}), "4294967295");
    EXPECT_EQ(text_of(append_count, std::numeric_limits<std::uint64_t>::max()),
              "18446744073709551615");
}

// The lowest 64-bit value is the hard one: its magnitude, 9223372036854775808, doesn't fit the
// signed type, so it can't be negated there before its digits are written.
TEST(signed_format, puts_a_minus_before_negative_values) {
    EXPECT_EQ(text_of(append_signed, std::int64_t{0}), "0");
    EXPECT_EQ(text_of(append_signed, std::int64_t{7601}), "7601");
    EXPECT_EQ(text_of(append_signed, std::int64_t{-1}), "-1");
    EXPECT_EQ(text_of(append_signed, std::numeric_limits<std::int64_t>::min()),
              "-9223372036854775808");
    EXPECT_EQ(text_of(append_signed, std::numeric_limits<std::int64_t>::max()),
              "9223372036854775807");
}

// Truncation differs from rounding at 3725.9, which gives 3725, and from flooring at -1.5, which
// gives -1 and not -2. Values out of range stop at the nearest limit, and NaN becomes 0.
TEST(session_seconds, truncate_toward_zero) {
    EXPECT_EQ(session_whole_seconds(3725.9), 3725u);
    EXPECT_EQ(session_whole_seconds(0.99), 0u);
    EXPECT_EQ(truncate_to_int64(-1.5), -1);
    // Out of range and not a number do not reach an undefined conversion.
    EXPECT_EQ(truncate_to_int64(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(truncate_to_int64(-1e300), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(truncate_to_int64(std::nan("")), 0);
}

TEST(reset_line, has_no_padding_and_two_spaces_between_date_and_time) {
    std::string line;
    append_reset_line(line, {2011, 3, 7, 14, 5, 9});
    EXPECT_EQ(line, "(last reset: 2011-3-7  14h 5m 9s)");
    // Appending keeps what the line holds, so it must be emptied before the second stamp.
    line.clear();
    append_reset_line(line, {2024, 12, 31, 23, 59, 0});
    EXPECT_EQ(line, "(last reset: 2024-12-31  23h 59m 0s)");
}

// The year alone decides. A nonzero year is enough with every other field at 0, and a zero year
// hides the line even when the other fields are set.
TEST(reset_line, only_a_stamped_group_has_one) {
    EXPECT_TRUE(has_reset_line({2011, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(has_reset_line({0, 3, 7, 14, 5, 9}));
}

}  // namespace
}  // namespace tallyscope::formats
