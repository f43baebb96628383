// The line builder hands the console one whole line when it goes out of scope, and nothing when
// it received nothing.

#include "formatter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "component_fixture.h"

namespace tallyscope::testing {
namespace {

// Tests of the builder that collects text and numbers and passes them to the fake host's console
// as one line from its destructor. The scope of each builder therefore decides when a line
// appears: a named one prints at its closing brace, a temporary at the end of its statement.
class formatter_test : public ::testing::Test, public component_fixture {};

// The inner braces end the builder's life before the final check. While it lives the console must
// stay empty, even after two separate statements have added text.
TEST_F(formatter_test, prints_the_whole_line_once_when_it_goes_out_of_scope) {
    {
        console::formatter line(services);
        line << "tracks started: " << std::uint32_t{12};
        line << " and " << std::int32_t{-3};
        EXPECT_TRUE(host.console.lines.empty());
    }
    EXPECT_THAT(host.console.lines, ::testing::ElementsAre("tracks started: 12 and -3"));
}

// Only the first three bytes of `bytes` are taken, and a null text pointer adds nothing. The
// duration 90061 is 86400 + 3600 + 60 + 1, one of each unit.
TEST_F(formatter_test, appends_text_numbers_and_decimals) {
    const char bytes[] = "abcdef";
    console::formatter(services)
        .add_string(bytes, 3)
        .add_string(std::string_view("|"))
        .add_string(static_cast<const char*>(nullptr))
        .add_count(std::uint64_t{18446744073709551615u})
        .add_string("|")
        .add_signed(-9)
        .add_string("|")
        .add_decimal(2.5)
        .add_string("|")
        .add_duration(90061);
    // A second temporary, so a second console line.
    console::formatter(services) << 0.1f << " " << std::uint64_t{0} << " " << 1.0 / 3;
    EXPECT_THAT(host.console.lines,
                ::testing::ElementsAre("abc|18446744073709551615|-9|2.5000000|1d 1h 1m 1s",
                                       "0.1000000 0 0.3333333"));
}

// Adding an empty text counts as having received nothing, so no blank line is printed.
TEST_F(formatter_test, an_empty_builder_prints_nothing) {
    { console::formatter line(services); }
    { console::formatter(services) << ""; }
    EXPECT_TRUE(host.console.lines.empty());
}

TEST_F(formatter_test, text_from_the_host_passes_unchanged) {
    console::formatter(services) << "profile path: "
                                 << "C:\\Users\\Zo\xC3\xAB\\profile";
    EXPECT_THAT(host.console.lines,
                ::testing::ElementsAre("profile path: C:\\Users\\Zo\xC3\xAB\\profile"));
}

TEST_F(formatter_test, prints_nothing_while_services_are_not_available) {
    services.set_available(false);
    console::formatter(services) << "lost";
    EXPECT_TRUE(host.console.lines.empty());
}

}  // namespace
}  // namespace tallyscope::testing
