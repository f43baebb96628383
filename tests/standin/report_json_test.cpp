// The reports as JSON, read from their console lines: each shape of value the reports print, and
// how lines fall into reports and their groups.

#include "report_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallyscope::standin {
namespace {

struct value_case {
    std::string name;
    std::string line;
    // The report's object, as JSON on one line.
    std::string object;
};

// Names the row in a failure message, in place of the bytes of its strings.
void PrintTo(const value_case& row, std::ostream* out) { *out << row.name; }

// The report of the one line `line`, with its JSON on one line.
std::string one_line_report(const std::string& line) {
    // The heading line carries the same word as the report's name, so "look" is the key whichever
    // of the two is used.
    std::string text = reports_as_json({{"look", {"======== look ========", line}}});
    std::string compact;
    // Spaces inside a string belong to the value, as in "0d 1h 3m 25s", so blanks are dropped only
    // outside quotes. A quote after a backslash is part of the string and does not end it.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' && (i == 0 || text[i - 1] != '\\')) quoted = !quoted;
        if (quoted || (c != ' ' && c != '\n')) compact += c;
    }
    return compact;
}

// Plain numbers become JSON numbers without their padding, so -6.5000000 gives -6.5. A value with
// a unit, a name or a share keeps its text beside the numbers read from it: 1h 3m 25s is 3600 +
// 180 + 25 = 3805 seconds. JSON has no nan or infinity, so these become null, and for a rating the
// text still tells which it was. Leading dashes and enclosing parentheses are not part of a label.
// A version or a date stays text, although it begins with digits, and a line without a label goes
// into "lines".
const value_case value_cases[] = {
    {"count", "on_init: 3", R"j({"look":{"on_init":3}})j"},
    {"negative_decimal", "----- volume: -6.5000000", R"j({"look":{"volume":-6.5}})j"},
    {"boolean", "portable mode = true", R"j({"look":{"portable mode":true}})j"},
    {"duration", "session time: 0d 1h 3m 25s",
     R"j({"look":{"session time":{"text":"0d 1h 3m 25s","seconds":3805}}})j"},
    {"duration_with_share", "total playback time: 0d 0h 6m 40s (98.7654321% of total time)",
     R"j({"look":{"total playback time":{"text":"0d 0h 6m 40s (98.7654321% of total time)","seconds":400,"percent":98.7654321}}})j"},
    {"short_duration_with_spaced_share",
     "track playback time: 0m 56s (23.6111111 % of tracklength)",
     R"j({"look":{"track playback time":{"text":"0m 56s (23.6111111 % of tracklength)","seconds":56,"percent":23.6111111}}})j"},
    {"share_of_nothing", "session playback time: 0d 0h 0m 0s (nan% of total time)",
     R"j({"look":{"session playback time":{"text":"0d 0h 0m 0s (nan% of total time)","seconds":0,"percent":null}}})j"},
    {"nan", "rating: nan", R"j({"look":{"rating":{"value":null,"text":"nan"}}})j"},
    {"negative_infinity", "rating: -inf", R"j({"look":{"rating":{"value":null,"text":"-inf"}}})j"},
    {"number_and_unit", "bitrate: 1149.3333333 kbps",
     R"j({"look":{"bitrate":{"text":"1149.3333333 kbps","value":1149.3333333}}})j"},
    {"code_and_name", "----- last reason: 2 starting another",
     R"j({"look":{"last reason":{"text":"2 starting another","value":2}}})j"},
    {"percent", "compression: 59 %", R"j({"look":{"compression":{"text":"59 %","percent":59}}})j"},
    {"two_percents", "lossless/lossy: 33.3333333% / 66.6666667%",
     R"j({"look":{"lossless/lossy":{"text":"33.3333333% / 66.6666667%","percents":[33.3333333,66.6666667]}}})j"},
    {"label_with_a_colon_later", "44.1kHz(CD)/48kHz(DVD): 50.0000000% / 25.0000000%",
     R"j({"look":{"44.1kHz(CD)/48kHz(DVD)":{"text":"50.0000000% / 25.0000000%","percents":[50.0,25.0]}}})j"},
    {"numbered_label", "----------1 end of file: 1", R"j({"look":{"1 end of file":1}})j"},
    {"in_parentheses", "(items added: 8)", R"j({"look":{"items added":8}})j"},
    {"text", "OS: 2.6.1.7601 (SP1.0)", R"j({"look":{"OS":"2.6.1.7601 (SP1.0)"}})j"},
    {"date_is_text", "(last reset: 2011-3-7  14h 5m 9s)",
     R"j({"look":{"last reset":"2011-3-7  14h 5m 9s"}})j"},
    {"no_label", "something else", R"j({"look":{"lines":["something else"]}})j"},
};

class report_value : public ::testing::TestWithParam<value_case> {};

TEST_P(report_value, reads_as_its_kind) {
    EXPECT_EQ(one_line_report(GetParam().line), GetParam().object);
}

// GoogleTest builds the test names from these, so they must be unique and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(cases, report_value, ::testing::ValuesIn(value_cases),
                         [](const auto& row) { return row.param.name; });

TEST(report_json, groups_lines_under_their_headings_and_the_sum_and_stamp_under_the_report) {
    // The first line framed in "=" names the report, which is why the key is "total events" and
    // not "Total events"; a later one, such as "system", opens a group inside it. A report without
    // lines falls back on its name and becomes an empty object.
    const std::vector<printed_report> reports = {
        {"Total events",
         {"======== total events ========", "--------- playback events ---------", "on_init: 3",
          "on_playback_stop: 3", "-------- library events ---------", "on_items_added: 2",
          "(items added: 8)", "--------- [total events sum: 31] ---------",
          "(last reset: 2011-3-7  14h 5m 9s)"}},
        {"Total times",
         {"======== total times ========", "total time: 0d 0h 0m 5s", "======== system ========",
          "portable mode = false", "-----------------", "(last reset: 2011-3-7  14h 5m 9s)"}},
        {"Status", {}},
    };
    // The sum and the stamp must land beside the groups and not in the last one, while "(items
    // added: 8)", also in parentheses, stays in its group. The stamp follows the sum in one report
    // and a bare line of dashes in the other. The comparison covers indentation, key order and the
    // final newline too.
    EXPECT_EQ(reports_as_json(reports), R"({
  "total events": {
    "playback events": {
      "on_init": 3,
      "on_playback_stop": 3
    },
    "library events": {
      "on_items_added": 2,
      "items added": 8
    },
    "total events sum": 31,
    "last reset": "2011-3-7  14h 5m 9s"
  },
  "total times": {
    "total time": {
      "text": "0d 0h 0m 5s",
      "seconds": 5
    },
    "system": {
      "portable mode": false
    },
    "last reset": "2011-3-7  14h 5m 9s"
  },
  "Status": {}
}
)");
}

TEST(report_json, keeps_a_label_that_comes_twice) {
    // The opening {"look":{ is nine characters long, so position 9 means that the label comes
    // first in the report.
    EXPECT_EQ(one_line_report("other: 1").find("\"other\":1"), 9u);
    // The second "a" becomes "a 2", since many JSON readers keep just one of two equal keys. With
    // no heading line, the report takes its key from its name, "r".
    EXPECT_EQ(reports_as_json({{"r", {"a: 1", "a: 2"}}}),
              "{\n  \"r\": {\n    \"a\": 1,\n    \"a 2\": 2\n  }\n}\n");
}

}  // namespace
}  // namespace tallyscope::standin
