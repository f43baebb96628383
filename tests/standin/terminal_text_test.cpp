// How texts from outside are shown: escaped where they could steer a terminal, byte for byte
// otherwise, and capped with a note of what was cut.

#include "terminal_text.h"

#include <gtest/gtest.h>

#include <string>

#include "case_name.h"

namespace tallyscope::testing {
namespace {

using standin::terminal_layout;

// The name becomes part of the test's name, so it must be unique within its table and consist of
// letters, digits and underscores, as GoogleTest requires.
struct terminal_case {
    std::string name;
    std::string text;
    terminal_layout layout;
    std::string shown;
};
void PrintTo(const terminal_case& row, std::ostream* os) { *os << row.name; }

constexpr auto one_line = terminal_layout::one_line;
constexpr auto lines = terminal_layout::lines;

const terminal_case terminal_cases[] = {
    {"plain_text", "Total events: 12 (a\\b)", one_line, "Total events: 12 (a\\b)"},
    {"letters_of_other_scripts", "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb5", one_line,
     "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb5"},
    {"an_escape_sequence", "\x1b[2Jgone", one_line, "\\x1b[2Jgone"},
    {"a_line_break_in_one_line", "one\ntwo\r\n", one_line, "one\\x0atwo\\x0d\\x0a"},
    {"delete", "a\x7f", one_line, "a\\x7f"},
    {"line_breaks_and_tabs_of_a_page", "a\tb\nc\r\n", lines, "a\tb\nc\r\n"},
    {"a_lone_carriage_return_of_a_page", "shown\roverwritten", lines, "shown\\x0doverwritten"},
    {"an_escape_in_a_page", "\x1b]0;title\x07", lines, "\\x1b]0;title\\x07"},
    {"controls_beside_line_breaks_of_a_page", "first line\n\x0bsecond\tline\x1b[0m\n", lines,
     "first line\n\\x0bsecond\tline\\x1b[0m\n"},
    {"a_control_beside_a_tab_of_a_page", "a long run\t\x0c of text, and more", lines,
     "a long run\t\\x0c of text, and more"},
    {"a_c1_control",
     "a\xc2\x9b"
     "31m",
     one_line, "a\\u009b31m"},
    {"next_line", "\xc2\x85", lines, "\\u0085"},
    {"a_right_to_left_override", "txt.\xe2\x80\xaegpj", one_line, "txt.\\u202egpj"},
    {"an_embedding_and_a_pop",
     "\xe2\x80\xaa"
     "x"
     "\xe2\x80\xac",
     one_line, "\\u202ax\\u202c"},
    {"the_isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", one_line,
     "\\u2066\\u2067\\u2068\\u2069"},
    {"a_no_break_space_beside_them", "\xe2\x80\xaf\xe2\x81\xa5", one_line,
     "\xe2\x80\xaf\xe2\x81\xa5"},
    {"a_stray_c1_byte",
     "a\x9b"
     "31m",
     one_line, "a\\x9b31m"},
    {"a_byte_of_latin_1", "caf\xe9", one_line, "caf\\xe9"},
    {"an_overlong_form", "\xc0\x9b", one_line, "\\xc0\\x9b"},
    {"a_surrogate", "\xed\xa0\x80", one_line, "\\xed\\xa0\\x80"},
    {"a_character_cut_short", "ab\xe2\x80", one_line, "ab\\xe2\\x80"},
};

class terminal_text_test : public ::testing::TestWithParam<terminal_case> {};

TEST_P(terminal_text_test, shows_what_cannot_steer_the_terminal) {
    EXPECT_EQ(standin::text_for_terminal(GetParam().text, GetParam().layout), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(cases, terminal_text_test, ::testing::ValuesIn(terminal_cases),
                         case_name{});

// The limit counts bytes of the original text that may be kept; the note about the cut comes on
// top of it.
struct cap_case {
    std::string name;
    std::string text;
    std::size_t most;
    std::string capped;
};
void PrintTo(const cap_case& row, std::ostream* os) { *os << row.name; }

// In cut_at_a_whole_character the text has 9 + 2 = 11 bytes, and a cut at 10 would split the last
// character, so both its bytes go and 9 remain. In the row after it, 7 + 4 = 11 bytes fit the
// limit exactly, so the four-byte character stays and only the x is cut.
const cap_case cap_cases[] = {
    {"a_short_text", "Title", 10, "Title"},
    {"exactly_the_most", "0123456789", 10, "0123456789"},
    {"one_byte_more", "0123456789a", 10, "0123456789... [1 bytes cut]"},
    {"cut_at_a_whole_character", "012345678\xc3\xa9", 10, "012345678... [2 bytes cut]"},
    {"a_long_character_kept_whole_before", "0123456\xf0\x9f\x8e\xb5x", 11,
     "0123456\xf0\x9f\x8e\xb5... [1 bytes cut]"},
};

class capped_text_test : public ::testing::TestWithParam<cap_case> {};

TEST_P(capped_text_test, keeps_whole_characters_and_says_what_was_cut) {
    EXPECT_EQ(standin::capped_text(GetParam().text, GetParam().most), GetParam().capped);
}

// The prefix cases can be used again here because it is joined with the suite's name, which
// differs from the one above.
INSTANTIATE_TEST_SUITE_P(cases, capped_text_test, ::testing::ValuesIn(cap_cases), case_name{});

TEST(capped_text, a_text_of_twenty_megabytes_is_kept_in_a_line) {
    // Called without a limit, so the default applies. The expected note says that 19999000 of
    // 20000000 bytes are cut, which leaves 1000.
    const std::string capped = standin::capped_text(std::string(20'000'000, 'x'));
    // The note takes 24 bytes here, within the 30 allowed.
    EXPECT_LE(capped.size(), standin::longest_outside_text + 30);
    // On failure the message starts at byte 990, showing the end of the text instead of all of it.
    EXPECT_TRUE(capped.ends_with("... [19999000 bytes cut]")) << capped.substr(990);
}

}  // namespace
}  // namespace tallyscope::testing
