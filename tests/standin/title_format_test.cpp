/*
 * Checks title formatting at two levels. First compile_title_format and format_title are used
 * directly on a map of fields; then a script compiled through the host's compiler interface is
 * handed to a track, which formats it with its own fields. A script has to compile before it can
 * be formatted, and a malformed one yields no script at all.
 */
#include "title_format.h"

#include <gtest/gtest.h>

#include "string_base.h"
#include "track.h"

namespace tallyscope::standin {
namespace {

struct format_case {
    const char* script;
    const char* text;
};

TEST(title_format, formats_text_fields_and_info) {
    const field_map fields{
        {"rating", "5"}, {"codec", "FLAC"}, {"empty", ""}, {"date", "1997-05-12"}};
    // Field names match regardless of case. A missing field shows as ?, but a field that is
    // present and empty shows as nothing. Brackets, parentheses and single quotes are plain text
    // here.
    const format_case cases[] = {
        {"", ""},
        {"plain (text) with 'quotes'", "plain (text) with 'quotes'"},
        {"%rating%", "5"},
        {"%RATING%", "5"},
        {"$info(codec)", "FLAC"},
        {"$info(Codec)", "FLAC"},
        {"%play_count%", "?"},
        {"$info(encoding)", "?"},
        {"%empty%", ""},
        {"[%rating%/%date%] $info(codec)!", "[5/1997-05-12] FLAC!"},
    };
    for (const auto& c : cases) {
        const auto script = compile_title_format(c.script);
        // Stops the test on failure, because the next line dereferences the result.
        ASSERT_TRUE(script) << c.script;
        EXPECT_EQ(format_title(*script, fields), c.text) << c.script;
    }
}

TEST(title_format, rejects_malformed_scripts) {
    // $info with a name in parentheses is the one $ form accepted in these tests; $if and a bare $
    // are refused, as is a % without its partner.
    for (const char* script :
         {"%rating", "%%", "a % b", "$info(codec", "$info()", "$if(%rating%)", "$", "price: $5"})
        EXPECT_FALSE(compile_title_format(script)) << script;
}

TEST(title_format, the_compiler_hands_out_counted_scripts_that_tracks_format) {
    titleformat_compiler_host compiler;
    titleformat_object_ptr script;
    EXPECT_FALSE(compiler.compile(script, "%unclosed"));
    EXPECT_FALSE(script);
    ASSERT_TRUE(compiler.compile(script, "%title% ($info(codec))"));
    ASSERT_TRUE(script);

    track song("song");
    song.set_fields({{"TITLE", "Song"}, {"codec", "MP3"}});
    // Starts with text in it to show that formatting replaces the content and does not append.
    string8 out("old text");
    EXPECT_TRUE(song.format_title(nullptr, out, script, nullptr));
    EXPECT_EQ(out.str(), "Song (MP3)");

    // A second reference keeps the script alive after the first goes; the sanitizers see a leak
    // or a use after free if the count is wrong.
    titleformat_object_ptr copy = script;
    script.release();
    EXPECT_TRUE(song.format_title(nullptr, out, copy, nullptr));
    EXPECT_EQ(out.str(), "Song (MP3)");
}

// A length that is missing, not a number or negative reads as 0.
TEST(title_format, a_track_reads_its_length_from_its_field) {
    track song("song");
    EXPECT_EQ(song.length_seconds(), 0);
    song.set_fields({{"length_seconds", "185"}});
    EXPECT_EQ(song.length_seconds(), 185);
    song.set_fields({{"length_seconds", "?"}});
    EXPECT_EQ(song.length_seconds(), 0);
    song.set_fields({{"length_seconds", "-3"}});
    EXPECT_EQ(song.length_seconds(), 0);
}

}  // namespace
}  // namespace tallyscope::standin
