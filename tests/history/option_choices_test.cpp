// The values that the command line offers and accepts for history's --by and --top are the ones
// the history knows: a value the table allows and the history cannot name would be a failure
// past the parser.

#include <gtest/gtest.h>

#include "command_table.h"
#include "history_tables.h"

namespace tallyscope::standin {
namespace {

const option_spec& history_option(std::string_view name) {
    for (const auto& option : find_command("history")->options)
        if (option.name == name) return option;
    throw std::logic_error("history has no option " + std::string(name));
}

TEST(history_option_choices, are_the_periods_and_rankings_of_the_history) {
    for (const auto& period : history_option("--by").values.front().choices)
        EXPECT_TRUE(period_named(period)) << period;
    for (const auto& ranking : history_option("--top").values.front().choices)
        EXPECT_TRUE(ranking_named(ranking)) << ranking;
}

}  // namespace
}  // namespace tallyscope::standin
