// Real files made by the standard encoders, as the host's tracks answer them: each of the texts
// that the module formats for a new track, through the host's own title formatting.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>

#include "audio_track.h"
#include "missing_install.h"
#include "play_folder.h"
#include "string_base.h"
#include "temp_folder.h"
#include "title_format.h"
#include "track.h"

namespace tallyscope::testing {
// Found by the test's parameter type; gtest names each case by its file.
static void PrintTo(const play_file& file, std::ostream* out) { *out << file.path; }
}  // namespace tallyscope::testing

namespace tallyscope::standin {
namespace {

using testing::play_file;

// Compiles one script and formats it for the track. The check is an EXPECT because an ASSERT
// returns without a value and cannot stand in a function that returns a string.
std::string answer(track& file_track, const char* script) {
    titleformat_compiler_host compiler;
    titleformat_object_ptr compiled;
    EXPECT_TRUE(compiler.compile(compiled, script)) << script;
    string8 text;
    file_track.format_title(nullptr, text, compiled, nullptr);
    return text.str();
}

// Each file is a test of its own with its own folder, so files made for different cases cannot
// meet.
class file_track_fields : public ::testing::TestWithParam<play_file> {
  protected:
    testing::temp_folder folder_;
};

TEST_P(file_track_fields, answer_what_the_module_formats) {
    const play_file& file = GetParam();
    if (auto reason = testing::make_play_file(file, folder_.path()))
        TALLYSCOPE_MISSING_INSTALL(*reason);
    const auto path = folder_ / file.path;

    const auto read = read_file_fields(path);

    // Stops here on failure: without the fields, every comparison below would fail too and bury
    // the reason.
    ASSERT_TRUE(read.ok()) << read.error;
    track file_track(path.string());
    file_track.set_fields(read.fields);
    const auto& expected = file.expected;
    EXPECT_EQ(answer(file_track, "$info(codec)"), expected.codec);
    EXPECT_EQ(answer(file_track, "$info(encoding)"), expected.encoding);
    EXPECT_EQ(answer(file_track, "%samplerate%"), expected.samplerate);
    EXPECT_EQ(answer(file_track, "%__bitspersample%"), expected.bits);
    EXPECT_EQ(answer(file_track, "%__channels%"), expected.channels);
    EXPECT_EQ(answer(file_track, "%length_seconds%"), expected.length);
    // Compared with the size on disk rather than a fixed number, so the expected values need not
    // know how many bytes an encoder writes.
    EXPECT_EQ(answer(file_track, "%filesize%"), std::to_string(std::filesystem::file_size(path)));
    EXPECT_EQ(answer(file_track, "%date%"), expected.date);
    EXPECT_EQ(answer(file_track, "%rating%"), expected.rating);
    EXPECT_EQ(answer(file_track, "%play_count%"), expected.play_count);
    EXPECT_EQ(answer(file_track, "%album artist%"), expected.album_artist);
    EXPECT_EQ(answer(file_track, "%filename%"), path.stem().string());
    // The bit rate is held to a range, not to one value. An answer that does not begin with a
    // number makes std::stoi throw, which gtest reports as a failure of this case.
    const int bitrate = std::stoi(answer(file_track, "%bitrate%"));
    EXPECT_GE(bitrate, expected.bitrate_low);
    EXPECT_LE(bitrate, expected.bitrate_high);
    // The player ends the track at the length it reads from the same field.
    EXPECT_EQ(file_track.length_seconds(), file.seconds);
}

INSTANTIATE_TEST_SUITE_P(encoders, file_track_fields, ::testing::ValuesIn(testing::play_files()),
                         [](const auto& test) {
                             std::string name(
                                 std::filesystem::path(test.param.path).stem().string());
                             // gtest takes only letters, digits and underscores in a case name, so
                             // "a b-1.flac" becomes "a_b_1". Names must also be unique: two files
                             // whose stems differ only in other characters, or only in folder or
                             // extension, would clash. The cast is needed because isalnum is
                             // undefined for negative values.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The name has an audio extension but the content is plain text, so the refusal has to come from
// reading the file.
TEST(file_track_fields, of_a_file_that_is_none_say_why) {
    testing::temp_folder folder;
    testing::write_file(folder / "notes.mp3", "not a song\n");

    const auto read = read_file_fields(folder / "notes.mp3");

    EXPECT_EQ(read.error, "not an audio file");
    EXPECT_TRUE(read.fields.empty());
}

}  // namespace
}  // namespace tallyscope::standin
