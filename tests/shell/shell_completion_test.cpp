/*
 * Checks what Tab completion proposes by giving complete_line() the text before the cursor and
 * comparing its whole answer. sources() supplies the commands, menu paths and track names to
 * choose from, and expect_completion() compares one answer with the expected one. Further tests
 * take lines where nothing fits, the empty line and paths on disk. The last one turns to
 * menu_command_paths(), which makes slash-joined paths from indented menu lines.
 */
#include "shell_completion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "script_command.h"
#include "test_folder.h"

namespace tallyscope::standin {
namespace {

using strings = std::vector<std::string>;

// The order counts: choices are expected as they stand here, "Reset total times" before "Complete
// reset". "Session times" and "Status" share their "S", so that one letter leaves two choices and
// "Sta" leaves one.
const strings menu = {
    "Tallyscope to console/Session times",           "Tallyscope to console/Status",
    "Tallyscope to console/Reset/Reset total times", "Tallyscope to console/Reset/Complete reset",
    "Tallyscope to console/Monitor events",
};

// The commands keep the order of script_command_rows(), so the six choices expected for "play"
// must follow when a row with that beginning is added or moved.
completion_sources sources() {
    completion_sources result;
    result.commands.push_back("help");
    for (const auto& row : script_command_rows()) result.commands.emplace_back(row.name);
    result.menu_paths = menu;
    result.tracks = {"intro", "Two Words"};
    return result;
}

// `replaced` counts the characters before the cursor that `text` takes the place of: in "help me"
// the last 2 give way to "menu ", which makes "help menu ". A space at the end of `text` marks a
// finished word; where several choices fit, `text` stops at what they share.
struct completion_case {
    std::string before_cursor;
    std::size_t replaced;
    std::string text;
    strings choices;
};

void expect_completion(const completion_case& c, const completion_sources& from) {
    const completion found = complete_line(c.before_cursor, from);
    EXPECT_EQ(found.replaced, c.replaced) << c.before_cursor;
    EXPECT_EQ(found.text, c.text) << c.before_cursor;
    EXPECT_EQ(found.choices, c.choices) << c.before_cursor;
}

TEST(shell_completion, completes_commands_choices_menu_paths_and_tracks) {
    // An opening quote counts in `replaced`: the quote, the 22 characters of "Tallyscope to
    // console/" and the 3 of "Sta" make 26.
    const completion_case cases[] = {
        {"men", 3, "menu ", {}},
        {"  wa", 2, "wait ", {}},
        {"help me", 2, "menu ", {}},
        {"play",
         4,
         "play",
         {"play", "playlist-create", "playlist-rename", "playlist-remove", "playlist-reorder",
          "playlist-activate"}},
        {"set al", 2, "always-on-top ", {}},
        {"set always-on-top o", 1, "o", {"on", "off"}},
        {"answer y", 1, "yes ", {}},
        {"stop e", 1, "eof ", {}},
        {"play intro n", 1, "next ", {}},
        // A menu path completes a submenu at a time, in quotes since it holds spaces.
        {"menu ", 0, "\"Tallyscope to console/", {}},
        {"menu Tall", 4, "\"Tallyscope to console/", {}},
        {"menu \"Tallyscope to console/Sta", 26, "\"Tallyscope to console/Status\" ", {}},
        {"from-worker \"Tallyscope to console/Re", 25, "\"Tallyscope to console/Reset/", {}},
        {"menu \"Tallyscope to console/Reset/",
         29,
         "\"Tallyscope to console/Reset/",
         {"Reset total times", "Complete reset"}},
        {"menu \"Tallyscope to console/S",
         24,
         "\"Tallyscope to console/S",
         {"Session times", "Status"}},
        {"queue intro Tw", 2, "\"Two Words\" ", {}},
        {"play in", 2, "intro ", {}},
        // After `track NAME`, the names of the fields, each with its "=".
        {"track a ra", 2, "rating=", {}},
        {"track a codec=FLAC len", 3, "length_seconds=", {}},
        {"track a __", 2, "__", {"__bitspersample=", "__channels="}},
        {"track a rating=4", 0, "", {}},
        {"track tr", 0, "", {}},
    };
    const auto from = sources();
    for (const auto& c : cases) expect_completion(c, from);
}

TEST(shell_completion, offers_nothing_where_nothing_fits) {
    const auto from = sources();
    for (const char* line :
         {"wait 1", "fly", "menu \"Nowhere/", "start now", "track x title=\"Two", "quit # com"}) {
        const completion found = complete_line(line, from);
        EXPECT_TRUE(found.text.empty() && found.choices.empty()) << line;
    }
}

TEST(shell_completion, offers_every_command_on_an_empty_line) {
    const auto from = sources();
    const completion found = complete_line("", from);
    EXPECT_EQ(found.text, "");
    // Compared with the source list itself, so a new command needs no change here.
    EXPECT_EQ(found.choices, from.commands);
}

TEST(shell_completion, completes_folders_and_audio_files_where_a_track_is_named) {
    namespace fs = std::filesystem;
    const testing::test_folder test_folder;
    const fs::path& folder = test_folder.path();
    fs::create_directories(folder / "music");
    for (const char* name : {"mix.flac", "memo.txt", ".hidden.flac"})
        std::ofstream(folder / name) << "x";
    const std::string base = folder.string() + "/";
    const auto from = sources();

    // The whole typed path is replaced, hence base.size() + 1 for "m", while the choices leave the
    // folder out. "memo.txt" starts with "m" too but must not be offered, and ".hidden.flac"
    // appears only once its dot is typed.
    expect_completion({"play " + base + "m", base.size() + 1, base + "m", {"mix.flac", "music/"}},
                      from);
    expect_completion({"play " + base + "mi", base.size() + 2, base + "mix.flac ", {}}, from);
    // A folder ends in "/" without a space, so that typing can go on inside it.
    expect_completion({"queue intro " + base + "mu", base.size() + 2, base + "music/", {}}, from);
    expect_completion({"play " + base + ".h", base.size() + 2, base + ".hidden.flac ", {}}, from);
}

TEST(shell_completion, reads_menu_paths_from_the_menu_lines) {
    const strings lines = {
        "Help",
        "  Tallyscope to console",
        "    Session times",
        "    Reset",
        "      Complete reset",
        "    [x] Monitor events",
        "    Broken (disabled)",
        "  Other",
        "    Item",
    };
    // Two spaces of indent make one level, so "Monitor events" falls back from Reset to its
    // parent. The "[x]" and "(disabled)" marks are cut, and "Help", which has nothing below it,
    // gives no path. The parentheses keep the commas of the list from splitting the macro's
    // arguments.
    EXPECT_EQ(menu_command_paths(lines), (strings{"Tallyscope to console/Session times",
                                                  "Tallyscope to console/Reset/Complete reset",
                                                  "Tallyscope to console/Monitor events",
                                                  "Tallyscope to console/Broken", "Other/Item"}));
}

}  // namespace
}  // namespace tallyscope::standin
