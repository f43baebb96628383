#pragma once
// The words of `standin history --by PERIOD` and `--top WHAT`: the command table offers them, and
// the history names its periods and rankings by them (in its titles and its JSON too). Each list
// is in the order of history_period and history_ranking (history_queries.h).

#include <array>
#include <string_view>

namespace tallyscope::standin {

inline constexpr std::array<std::string_view, 4> history_period_words = {"day", "week", "month",
                                                                         "year"};
inline constexpr std::array<std::string_view, 6> history_ranking_words = {
    "tracks", "artists", "albums", "codecs", "samplerates", "bitdepths"};

}  // namespace tallyscope::standin
