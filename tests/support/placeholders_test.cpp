/*
 * Runs with_placeholders over a table of texts, word lists and expected results. The rows cover
 * repeated words, values that hold a word themselves, and words that begin alike.
 */
#include "placeholders.h"

#include <gtest/gtest.h>

#include "case_name.h"

namespace tallyscope::testing {
namespace {

struct placeholder_case {
    const char* name;
    std::string text;
    std::vector<placeholder> words;
    std::string placed;
};

// Found by gtest through argument-dependent lookup, so a failing case prints its name instead of
// its raw bytes.
void PrintTo(const placeholder_case& row, std::ostream* os) { *os << row.name; }

// In the row with STORE_FOLDER both words are found at position 0, and the longer one wins
// although it is listed second; taking STORE first would leave "/s/x.cfg_FOLDER".
const placeholder_case placeholder_cases[] = {
    {"each_word_each_time",
     "PROFILE and FOLDER, PROFILE",
     {{"PROFILE", "/p"}, {"FOLDER", "/f"}},
     "/p and /f, /p"},
    {"a_value_holding_its_own_word",
     "cannot read PROFILE/x",
     {{"PROFILE", "/tmp/PROFILE"}},
     "cannot read /tmp/PROFILE/x"},
    {"a_value_holding_another_word",
     "PROFILE in FOLDER",
     {{"PROFILE", "/tmp/FOLDER/profile"}, {"FOLDER", "/tmp/FOLDER"}},
     "/tmp/FOLDER/profile in /tmp/FOLDER"},
    {"the_longer_word_where_two_begin_together",
     "STORE_FOLDER holds STORE",
     {{"STORE", "/s/x.cfg"}, {"STORE_FOLDER", "/s"}},
     "/s holds /s/x.cfg"},
    {"an_encoders_files_in_a_folder_named_by_a_word",
     "flac -o {out} {in}",
     {{"{in}", "'/{out}/a.wav'"}, {"{out}", "'/{out}/a.flac'"}},
     "flac -o '/{out}/a.flac' '/{out}/a.wav'"},
    {"no_word", "nothing here", {{"PROFILE", "/p"}}, "nothing here"},
};

class placeholders : public ::testing::TestWithParam<placeholder_case> {};

TEST_P(placeholders, stand_for_their_values_once) {
    const placeholder_case& c = GetParam();
    EXPECT_EQ(with_placeholders(c.text, c.words), c.placed);
}

INSTANTIATE_TEST_SUITE_P(cases, placeholders, ::testing::ValuesIn(placeholder_cases), case_name{});

}  // namespace
}  // namespace tallyscope::testing
