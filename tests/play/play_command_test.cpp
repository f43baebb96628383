// `standin play` and scripts that name audio files, run as the built program: what it plays, what
// it skips and says on standard error, and its exit status.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "missing_install.h"
#include "play_folder.h"
#include "processes.h"
#include "shell.h"
#include "temp_folder.h"

namespace tallyscope::testing {
namespace {

namespace fs = std::filesystem;

// What play says after its reports whenever a track played.
constexpr std::string_view averages_note =
    "standin: the averages leave out the last track played, since the module takes a track into "
    "them when the next one starts";

// Reports arrive in `out`, the program's messages in `err`; the tests compare them separately.
struct run_result {
    int status;
    std::string out;
    std::string err;
};

// The program with `arguments` (words as a user types them at a shell), on the profile `profile`
// in `work`, standard input empty.
run_result run_standin(const fs::path& work, const std::string& arguments) {
    child_options options = child_options::to_files(work / "stdout.txt", work / "stderr.txt");
    // Makes the relative paths in `arguments` resolve inside `work`, so messages show them as
    // typed and not with the temporary folder's name.
    options.working_folder = work;
    // `exec` puts the program in the shell's place. `arguments` goes in unquoted so that the shell
    // splits it; a path with a space needs its own quotes.
    const auto ran = run_command(
        {"sh", "-c", "exec " + quoted(TALLYSCOPE_STANDIN) + " --profile profile " + arguments},
        options, std::nullopt);
    return {ran.status, ran.output, ran.errors};
}

// getline drops the newlines, and one at the end of the text adds no empty line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The program's own lines; the host's (the module it loaded, from where) vary with the build.
std::vector<std::string> program_lines(const std::string& err) {
    std::vector<std::string> lines;
    for (auto& line : lines_of(err))
        if (line.starts_with("standin: ")) lines.push_back(line);
    return lines;
}

// The report that begins with `title`, up to the next report.
std::string report(const std::string& out, const std::string& title) {
    const auto begin = out.find(title + "\n");
    if (begin == std::string::npos) return {};
    // The search starts after the title, whose own "========" would otherwise be in the way. It
    // stops at the newline before the next report, and `end + 1` keeps that newline: "T\nPCM:
    // 2\n======== ..." gives "T\nPCM: 2\n". The last report runs to the end of the output.
    const auto end = out.find("\n========", begin + title.size());
    return out.substr(begin, end == std::string::npos ? std::string::npos : end + 1 - begin);
}

// What the two files of the fixture give when each is played once: one is stereo, 44100 Hz and 16
// bits, the other mono, 22050 Hz and 8 bits, so each of those shares is 50%. Tests that compare
// against it may play no other track successfully; changing the files in SetUp changes this text
// as well.
constexpr std::string_view two_pcm_tracks_codecs = R"(======== session codecs ========
PCM: 2
-------- encoding --------
lossless: 2
lossy: 0
-----------------
lossless/lossy: 100.0000000% / 0.0000000%
-------- channels --------
stereo: 1
mono: 1
other: 0
-----------------
stereo/mono: 50.0000000% / 50.0000000%
-------- sample rate --------
11025Hz: 0
22050Hz: 1
44100Hz: 1
48000Hz: 0
88200Hz: 0
96000Hz: 0
192000Hz: 0
other: 0
-----------------
44.1kHz(CD)/48kHz(DVD): 50.0000000% / 0.0000000%
-------- bits per sample --------
8bits: 1
12bits: 0
16bits: 1
24bits: 0
32bits: 0
other: 0
-----------------
16bits/24bits: 50.0000000% / 0.0000000%
-----------------
)";

// Two short WAV files in `work`/music: a.wav (CD format, 2 s) and b/c.wav (8-bit mono, 1 s).
class play_command : public ::testing::Test {
  protected:
    // Runs before each test, so every one finds both files in a fresh folder. Together they last 3
    // seconds, the 0:00:03 in the progress lines.
    void SetUp() override {
        const play_file good[] = {
            {"music/a.wav", "sox", 44100, 16, 2, 2, "", {}},
            {"music/b/c.wav", "sox", 22050, 8, 1, 1, "", {}},
        };
        for (const auto& file : good)
            if (auto reason = make_play_file(file, work_.path()))
                TALLYSCOPE_MISSING_INSTALL(*reason);
    }

    temp_folder work_;
};

// The 7 files are the two good ones, the four bad ones in music and gone.flac. The text file is
// not counted, and the empty folder is counted apart as a folder. Its message comes first although
// it is the second argument, so folders are searched before anything is played. Status 3 means
// that something played and something was skipped.
TEST_F(play_command, skips_what_it_cannot_play_and_says_why) {
    write_file(work_ / "music/not a song.mp3", "liner notes, not a song\n");
    write_file(work_ / "music/empty.flac", "");
    // Not named like an audio file: a folder's search passes it over without a word.
    write_file(work_ / "music/liner notes.txt", "side A\n");
    fs::create_directory(work_ / "empty folder");
    // The first argument is where the link leads, the second the link itself. Nothing named
    // nowhere.flac is ever made.
    fs::create_symlink(work_ / "nowhere.flac", work_ / "gone.flac");
    // Links named like audio files inside the folder that lead nowhere or into a loop.
    fs::create_symlink("nowhere.flac", work_ / "music/dangling.flac");
    // The link leads to itself, because a relative target is looked up from the link's own folder;
    // opening it fails with too many levels of links.
    fs::create_symlink("loop.mp3", work_ / "music/loop.mp3");

    const auto result = run_standin(work_.path(), "play music \"empty folder\" gone.flac");

    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(program_lines(result.err),
              (std::vector<std::string>{
                  "standin: skipped empty folder: the folder holds no audio files",
                  "standin: skipped music/dangling.flac: cannot open: No such file or directory",
                  "standin: skipped music/empty.flac: empty file",
                  "standin: skipped music/loop.mp3: cannot open: Too many levels of symbolic "
                  "links",
                  "standin: skipped music/not a song.mp3: not an audio file",
                  "standin: skipped gone.flac: cannot open: No such file or directory",
                  "standin: 7 of 7 files, 5 skipped, 1 folder skipped, 0:00:03 played",
                  std::string(averages_note),
              }));
    EXPECT_EQ(report(result.out, "======== session codecs ========"), two_pcm_tracks_codecs);
    EXPECT_NE(result.out.find("======== status ========\n"), std::string::npos);
}

TEST_F(play_command, skips_a_file_it_may_not_read) {
    const auto locked = work_ / "music/locked.wav";
    // The content is not a whole WAV file, but that does not matter: the open fails before
    // anything is read.
    write_file(locked, "RIFF");
    // This need not be undone for the cleanup, since removing a file takes permission on its
    // folder, not on the file.
    fs::permissions(locked, fs::perms::none);
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, which reads a file without read permission; the "
                        "dangling link of skips_what_it_cannot_play_and_says_why stands in";

    const auto result = run_standin(work_.path(), "play music");

    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(program_lines(result.err),
              (std::vector<std::string>{
                  "standin: skipped music/locked.wav: cannot open: Permission denied",
                  "standin: 3 of 3 files, 1 skipped, 0:00:03 played",
                  std::string(averages_note),
              }));
    EXPECT_EQ(report(result.out, "======== session codecs ========"), two_pcm_tracks_codecs);
}

TEST_F(play_command, plays_everything_with_status_0_and_without_a_path_is_a_usage_error) {
    // The files are named in the reverse of the folder's order; the report stays the same because
    // it holds only counts and shares.
    const auto played = run_standin(work_.path(), "play music/b/c.wav music/a.wav");
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(program_lines(played.err),
              (std::vector<std::string>{"standin: 2 of 2 files, 0 skipped, 0:00:03 played",
                                        std::string(averages_note)}));
    EXPECT_EQ(report(played.out, "======== session codecs ========"), two_pcm_tracks_codecs);

    const auto usage = run_standin(work_.path(), "play");
    // Wrong usage has a status of its own, apart from 1 for nothing played and 3 for something
    // skipped.
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(program_lines(usage.err),
              std::vector<std::string>{"standin: play: PATH is missing (see standin play --help)"});
}

TEST_F(play_command, names_a_subfolder_it_may_not_list_and_counts_it_skipped) {
    fs::create_directories(work_ / "music/locked");
    write_file(work_ / "music/locked/hidden.wav", "RIFF");
    // Unlike a locked file, a locked folder that is not empty cannot be removed, since its entries
    // cannot be listed. Both ways out of the test therefore give the permissions back.
    fs::permissions(work_ / "music/locked", fs::perms::none);
    if (geteuid() == 0) {
        fs::permissions(work_ / "music/locked", fs::perms::owner_all);
        GTEST_SKIP() << "running as root, which lists a folder without read permission";
    }

    const auto result = run_standin(work_.path(), "play music");
    // Done before any check, so that the folder can be removed whatever the checks find.
    fs::permissions(work_ / "music/locked", fs::perms::owner_all);

    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(program_lines(result.err),
              (std::vector<std::string>{
                  "standin: skipped music/locked: cannot list the folder: Permission denied",
                  "standin: 2 of 2 files, 0 skipped, 1 folder skipped, 0:00:03 played",
              }));
}

// One path is misspelled, one is an empty folder and one does not exist, so no file is left to
// play. That gives status 1, not the 3 of a run in which some files were skipped and others
// played.
TEST_F(play_command, with_nothing_it_can_read_starts_no_session) {
    fs::create_directory(work_ / "empty");
    const auto result = run_standin(work_.path(), "play musik/a.wav empty \"no such folder\"");

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(program_lines(result.err),
              (std::vector<std::string>{
                  "standin: skipped empty: the folder holds no audio files",
                  "standin: cannot play musik/a.wav: cannot open: No such file or directory",
                  "standin: cannot play no such folder: cannot open: No such file or directory",
                  "standin: nothing to play; no session was started",
              }));
    EXPECT_EQ(result.out, "");
    // A session would have made the profile folder, so its absence shows that none was started.
    EXPECT_FALSE(fs::exists(work_ / "profile"));
}

TEST_F(play_command, takes_its_options_after_the_paths) {
    // run_standin has already put `--profile profile` in front, so this also shows that the later
    // of two profile options wins.
    const auto result = run_standin(work_.path(), "play music/a.wav --profile=other");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::exists(work_ / "other/configuration/foo_tallyscope.dll.cfg"));
    EXPECT_FALSE(fs::exists(work_ / "profile"));
}

TEST_F(play_command, a_script_names_files_as_tracks_and_a_defined_name_wins) {
    write_file(work_ / "files.script",
               "track a.wav codec=Defined  # a name defined before wins over a file\n"
               "play a.wav\n"
               "play music/a.wav\n"
               "queue \"music/b/c.wav\"\n"
               "wait 3\n"
               "play music/missing.flac\n"
               "menu \"Tallyscope to console/Session codecs\"\n");

    const auto result = run_standin(work_.path(), "run files.script");

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(program_lines(result.err),
              std::vector<std::string>{"standin: files.script:6: play: cannot read "
                                       "music/missing.flac: cannot open: No such file or "
                                       "directory"});
    const auto codecs = report(result.out, "======== session codecs ========");
    // Only the codec counts are compared: the two files are PCM, and the track with the codec
    // "Defined" falls under "other".
    EXPECT_EQ(codecs.substr(0, codecs.find("-------- encoding")),
              "======== session codecs ========\nPCM: 2\nother: 1\n");
}

}  // namespace
}  // namespace tallyscope::testing
