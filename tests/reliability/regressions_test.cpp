// Every kept input of each fuzz target still passes that target's checks.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "number_check.h"
#include "regression_input.h"
#include "restore_check.h"

namespace tallyscope::reliability {

void PrintTo(const regression_input& input, std::ostream* os) { *os << input.name; }

namespace {

std::string input_name(const ::testing::TestParamInfo<regression_input>& info) {
    return std::string(info.param.name);
}

class restore_regression : public ::testing::TestWithParam<regression_input> {};

TEST_P(restore_regression, keeps_every_rule) { EXPECT_EQ(check_restore(GetParam().bytes), ""); }

INSTANTIATE_TEST_SUITE_P(inputs, restore_regression, ::testing::ValuesIn(restore_regressions()),
                         input_name);

class text_to_number_regression : public ::testing::TestWithParam<regression_input> {};

TEST_P(text_to_number_regression, reads_like_strtol) {
    const auto bytes = GetParam().bytes;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_EQ(check_text_to_number(text), "");
}

INSTANTIATE_TEST_SUITE_P(inputs, text_to_number_regression,
                         ::testing::ValuesIn(text_to_number_regressions()), input_name);

}  // namespace
}  // namespace tallyscope::reliability
