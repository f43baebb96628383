// Text to number reads as 32-bit strtol with base 10 does, on every platform.

#include "text_to_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace tallyscope {
namespace {

struct number_case {
    std::string_view text;
    std::int32_t number;
};

void PrintTo(const number_case& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class text_to_number_test : public ::testing::TestWithParam<number_case> {};

TEST_P(text_to_number_test, reads_like_strtol_in_32_bits) {
    EXPECT_EQ(text_to_number(GetParam().text), GetParam().number);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    texts, text_to_number_test,
    ::testing::Values(
        // Plain numbers and where they stop.
        number_case{"0", 0}, number_case{"42", 42}, number_case{"00042", 42},
        number_case{"-17", -17}, number_case{"+5", 5}, number_case{"1997-05-12", 1997},
        number_case{"4.5", 4}, number_case{"12abc", 12}, number_case{"0x1A", 0},
        // No digits at all.
        number_case{"", 0}, number_case{"?", 0}, number_case{"abc", 0}, number_case{"-", 0},
        number_case{"+", 0}, number_case{"+-5", 0}, number_case{"- 5", 0}, number_case{"  ", 0},
        // White space as isspace in the C locale, and nothing else.
        number_case{"   12", 12}, number_case{" \t\n\v\f\r7", 7}, number_case{"  -8", -8},
        number_case{"\xa0 5", 0}, number_case{"_5", 0}, number_case{"5 6", 5},
        // Full-width digits and an ideographic space are not ASCII: no number.
        number_case{"\uFF11\uFF12", 0}, number_case{"7\uFF18", 7}, number_case{"\u30009", 0},
        // An embedded zero byte ends the digits like any other character.
        number_case{"12\0"
                    "3"sv,
                    12},
        // The ends of the range and beyond them.
        number_case{"2147483647", 2147483647}, number_case{"2147483648", 2147483647},
        number_case{"3000000000", 2147483647}, number_case{"4294967296", 2147483647},
        number_case{"99999999999999999999999", 2147483647}, number_case{"-2147483648", INT32_MIN},
        number_case{"-2147483649", INT32_MIN}, number_case{"-99999999999999999999999", INT32_MIN},
        number_case{"000000000000002147483647", 2147483647}));

// Texts built from the characters that matter, against the C library widened to 64 bits and
// brought into the 32-bit range.
TEST(text_to_number, agrees_with_strtoll_clamped_to_32_bits) {
    constexpr std::string_view alphabet = " \t+-0123456789x.";
    std::mt19937 random(20111);
    std::uniform_int_distribution<std::size_t> length(0, 24);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int i = 0; i < 20000; ++i) {
        std::string text(length(random), ' ');
        for (auto& c : text) c = alphabet[pick(random)];
        const long long wide = std::strtoll(text.c_str(), nullptr, 10);
        const auto expected =
            static_cast<std::int32_t>(std::clamp<long long>(wide, INT32_MIN, INT32_MAX));
        ASSERT_EQ(text_to_number(text), expected) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace tallyscope
