// Texts as the listening history compares and lays them out: folded for comparing, measured in
// terminal columns, and cut only between graphemes.

#include "unicode_text.h"

#include <gtest/gtest.h>

namespace tallyscope::standin {
namespace {

struct width_case {
    std::string text;
    std::size_t columns;
};

const width_case widths[] = {
    {"abc", 3},        {"風の歌", 6},   {"봄날", 4}, {"Party 🎉", 8},
    {"Cafe\u0301", 4}, {"\xff\xfe", 2}, {"", 0},
};

TEST(display_width, counts_wide_characters_twice_and_combining_marks_not) {
    for (const auto& row : widths) EXPECT_EQ(display_width(row.text), row.columns) << row.text;
}

struct fit_case {
    std::string text;
    std::size_t columns;
    std::string fitted;
};

const fit_case fits[] = {
    {"abc", 3, "abc"},
    {"abcd", 3, "ab\u2026"},
    {"風の歌です", 5, "風の\u2026"},
    // A wide character that would overrun is left out whole.
    {"風の歌です", 4, "風\u2026"},
    {"Cafe\u0301 Noir", 5, "Cafe\u0301\u2026"},
    {"e\u0301e\u0301e\u0301", 2, "e\u0301\u2026"},
    {"🎉🎉🎉", 4, "🎉\u2026"},
};

TEST(fitted_to_width, cuts_between_graphemes_with_an_ellipsis) {
    for (const auto& row : fits) {
        const std::string fitted = fitted_to_width(row.text, row.columns);
        EXPECT_EQ(fitted, row.fitted) << row.text << " in " << row.columns;
        EXPECT_LE(display_width(fitted), row.columns) << row.text;
    }
}

struct fold_case {
    std::string text, folded;
};

const fold_case folds[] = {
    {"  Straße ", "strasse"},
    {"CAFE\u0301", "caf\u00e9"},
    {"Émile ŠŤASTNÝ", "émile šťastný"},
    {"久石 譲", "久石 譲"},
    // ASCII alone: every letter folded, everything else (controls, the key's separator among
    // them) kept as it is.
    {"\tThe Hollow REEDS - Live @ [Zurich]? \n", "the hollow reeds - live @ [zurich]?"},
    {" AZaz@[`{ 09\x1f\x7f~ ", "azaz@[`{ 09\x1f\x7f~"},
    {"MiXeD cAsE_42", "mixed case_42"},
};

TEST(folded_text, is_normalized_case_folded_and_trimmed) {
    for (const auto& row : folds) EXPECT_EQ(folded_text(row.text), row.folded) << row.text;
    EXPECT_TRUE(holds_folded("The Hollow REEDS", folded_text("hollow reeds")));
    EXPECT_FALSE(holds_folded("The Hollow Reeds", folded_text("reeds band")));
}

}  // namespace
}  // namespace tallyscope::standin
