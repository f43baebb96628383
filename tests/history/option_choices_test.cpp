// The values that the command line offers and accepts for history's --by and --top are the ones
// the history knows: a value the table allows and the history cannot name would be a failure
// past the parser.

#include <gtest/gtest.h>

#include <optional>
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

// Each word names its period or ranking, and is its name: the words stand in their order.
template <class Kind, std::size_t size>
void expect_named(const std::pair<std::string_view, Kind> (&words)[size],
                  std::optional<Kind> (*named)(std::string_view), std::string_view (*name)(Kind)) {
    for (const auto& [word, kind] : words) {
        EXPECT_EQ(named(word), kind) << word;
        EXPECT_EQ(name(kind), word);
    }
}

TEST(history_option_choices, name_the_period_or_ranking_of_their_word) {
    const std::pair<std::string_view, history_period> periods[] = {{"day", history_period::day},
                                                                   {"week", history_period::week},
                                                                   {"month", history_period::month},
                                                                   {"year", history_period::year}};
    expect_named(periods, period_named, period_name);
    const std::pair<std::string_view, history_ranking> rankings[] = {
        {"tracks", history_ranking::tracks},
        {"artists", history_ranking::artists},
        {"albums", history_ranking::albums},
        {"codecs", history_ranking::codecs},
        {"samplerates", history_ranking::sample_rates},
        {"bitdepths", history_ranking::bit_depths}};
    expect_named(rankings, ranking_named, ranking_name);
}

}  // namespace
}  // namespace tallyscope::standin
