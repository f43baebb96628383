#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio_file.h"
#include "temp_folder.h"

namespace tallyscope::audio {
namespace {

namespace fs = std::filesystem;
using testing::temp_folder;
using testing::write_file;

// The names below the folder, in the order found.
std::vector<std::string> relative(const std::vector<std::string>& found, const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& file : found)
        names.push_back(fs::path(file).lexically_relative(folder).generic_string());
    return names;
}

TEST(audio_find_files, lists_audio_files_at_every_depth_in_sorted_order) {
    temp_folder folder;
    for (const char* name :
         {"b.mp3", "a.flac", "A.OGG", "notes.txt", "cover.jpg", "a/2.wv", "a/1.opus",
          "a/deeper/x.wav", "a.b/c.flac", "album.flac/inside.mp3", "empty/readme"}) {
        fs::create_directories((folder / name).parent_path());
        write_file(folder / name, "");
    }
    fs::create_symlink(folder / "b.mp3", folder / "link.mp3");
    // Listed so that reading them says why they give nothing: a dangling link and a loop.
    fs::create_symlink("nowhere.flac", folder / "dangling.flac");
    fs::create_symlink("loop.wv", folder / "loop.wv");
    // Not named like audio files, or leading to a folder: passed over.
    fs::create_symlink("nowhere", folder / "dangling.txt");
    fs::create_symlink("a", folder / "folder.flac");

    std::error_code error;
    const auto found = find_audio_files(folder.path(), error);

    EXPECT_FALSE(error);
    // A folder's files stay together: "a/..." before "a.b/..." and "a.flac".
    EXPECT_EQ(relative(found, folder.path()),
              (std::vector<std::string>{"A.OGG", "a/1.opus", "a/2.wv", "a/deeper/x.wav",
                                        "a.b/c.flac", "a.flac", "album.flac/inside.mp3", "b.mp3",
                                        "dangling.flac", "link.mp3", "loop.wv"}));
}

TEST(audio_find_files, reports_a_folder_that_cannot_be_listed) {
    temp_folder folder;
    write_file(folder / "song.flac", "");

    for (const auto& target : {folder / "missing", folder / "song.flac"}) {
        std::error_code error;
        EXPECT_TRUE(find_audio_files(target, error).empty()) << target;
        EXPECT_TRUE(error) << target;
        EXPECT_THROW(find_audio_files(target), fs::filesystem_error) << target;
    }
}

}  // namespace
}  // namespace tallyscope::audio
