// The values that the command line offers and accepts for history's --by and --top are the ones
// the history knows: a value the table allows and the history cannot name would be a failure
// past the parser.

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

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

// The words stand in the order of the periods and rankings they name.
TEST(history_option_choices, name_the_period_or_ranking_of_their_word) {
    const std::pair<std::string_view, history_period> periods[] = {{"day", history_period::day},
                                                                   {"week", history_period::week},
                                                                   {"month", history_period::month},
                                                                   {"year", history_period::year}};
    for (const auto& [word, period] : periods) {
        EXPECT_EQ(period_named(word), period) << word;
        EXPECT_EQ(period_name(period), word);
    }
    const std::pair<std::string_view, history_ranking> rankings[] = {
        {"tracks", history_ranking::tracks},
        {"artists", history_ranking::artists},
        {"albums", history_ranking::albums},
        {"codecs", history_ranking::codecs},
        {"samplerates", history_ranking::sample_rates},
        {"bitdepths", history_ranking::bit_depths}};
    for (const auto& [word, ranking] : rankings) {
        EXPECT_EQ(ranking_named(word), ranking) << word;
        EXPECT_EQ(ranking_name(ranking), word);
    }
}

}  // namespace
}  // namespace tallyscope::standin
