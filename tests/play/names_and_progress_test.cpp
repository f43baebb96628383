// What a script's word names, a track or an audio file, and the progress line of `standin play`:
// neither needs an audio file, so both are tested in every build.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio_track.h"
#include "play_progress.h"
#include "script_parser.h"

namespace tallyscope::standin {
namespace {

// `word` is a word as it stands in a script; none of these files has to exist.
struct name_case {
    const char* word;
    bool names_file;
};

// Either sign is enough: "music/intro" has no extension and "song.flac" no slash. Case is ignored,
// and only the last extension counts, so "song.flac.bak" is no audio file. In ".flac" the dot
// begins the name and there is no extension at all.
TEST(audio_track_names, a_slash_or_an_audio_extension_names_a_file) {
    const name_case cases[] = {
        {"ghost", false},
        {"song.flac", true},
        {"SONG.FLAC", true},
        {"tune.mp+", true},
        {"music/intro", true},
        {"./intro", true},
        {"notes.txt", false},
        {"v1.2", false},
        {".flac", false},
        {"song.flac.bak", false},
        {"a.wv", true},
        {"", false},
#if defined(_WIN32)
        {"music\\intro", true},
#endif
    };
    for (const auto& c : cases) EXPECT_EQ(names_audio_file(c.word), c.names_file) << c.word;
}

TEST(audio_track_names, the_parser_takes_a_file_where_a_track_is_named) {
    const auto files = parse_script("play music/intro.flac\nqueue b.ogg \"c d.mp3\"\n");
    EXPECT_TRUE(files.errors.empty());
    ASSERT_EQ(files.commands.size(), 4u);  // start, play, queue, quit
    EXPECT_EQ(std::get<std::string>(files.commands[1].args[0]), "music/intro.flac");

    // "ghost" has neither a slash nor an audio extension, so it can only be a track, and none is
    // defined.
    const auto ghost = parse_script("play ghost\n");
    ASSERT_EQ(ghost.errors.size(), 1u);
    EXPECT_EQ(ghost.errors[0].text, "play: no track \"ghost\" is defined on an earlier line");
}

TEST(audio_track_names, a_line_at_a_time_follows_the_session_and_the_tracks) {
    parse_state state;
    parsed_script first;
    parse_line("track a codec=FLAC", 1, state, first);
    parse_line("play a", 2, state, first);
    EXPECT_TRUE(first.errors.empty());
    ASSERT_EQ(first.commands.size(), 3u);  // track, the start it needs, play
    EXPECT_EQ(first.commands[1].row->name, "start");

    parsed_script second;
    parse_line("queue a", 3, state, second);
    parse_line("start", 4, state, second);
    ASSERT_EQ(second.commands.size(), 1u);
    ASSERT_EQ(second.errors.size(), 1u);
    EXPECT_EQ(second.errors[0].line, 4u);
}

// Keeps both streams in one list, marked "out: " or "err: ", so a comparison checks the order and
// the stream of each line.
class recorded_output final : public host_output {
  public:
    void console_line(std::string_view text) override {
        lines.push_back("out: " + std::string(text));
    }
    void message(std::string_view text) override { lines.push_back("err: " + std::string(text)); }
    std::vector<std::string> lines;
};

TEST(play_progress, off_a_terminal_writes_a_line_every_hundred_files_and_at_the_end) {
    recorded_output output;
    play_progress progress(output, nullptr, 250);
    // The second argument is the total time so far, not the length of one file: after 100 files it
    // is 6100 seconds, or 1:41:40. Every fiftieth file counts as skipped, which makes 2 by then.
    // The line for 250 comes from finish(), as 250 is no multiple of 100.
    for (std::uint64_t file = 1; file <= 250; ++file) progress.file_done(file % 50 == 0, file * 61);
    progress.finish();
    EXPECT_EQ(output.lines, (std::vector<std::string>{
                                "err: standin: 100 of 250 files, 2 skipped, 1:41:40 played",
                                "err: standin: 200 of 250 files, 4 skipped, 3:23:20 played",
                                "err: standin: 250 of 250 files, 5 skipped, 4:14:10 played",
                            }));
}

TEST(play_progress, on_a_terminal_rewrites_its_line_and_clears_it_for_other_output) {
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    recorded_output output;
    {
        // The block ends the life of `progress` before the file is read back.
        play_progress progress(output, terminal, 12);
        progress.file_done(false, 3);
        progress.message("standin: skipped x.flac: empty file");
        progress.finish();
    }
    std::rewind(terminal);
    std::string written;
    // `c` is an int so that EOF stays distinct from every byte.
    for (int c; (c = std::fgetc(terminal)) != EOF;) written += static_cast<char>(c);
    std::fclose(terminal);
    const std::string line = "standin: 1 of 12 files, 0 skipped, 0:00:03 played";
    // The line is drawn, overwritten with as many spaces to make room for the message, drawn again
    // and ended with a newline. Without the spaces, a shorter message would leave the tail of the
    // line on the screen.
    EXPECT_EQ(written,
              "\r" + line + "\r" + std::string(line.size(), ' ') + "\r" + "\r" + line + "\n");
    EXPECT_EQ(output.lines, std::vector<std::string>{"err: standin: skipped x.flac: empty file"});
}

// 3725 is 3600 + 2 * 60 + 5. Hours are not padded and do not wrap into days.
TEST(play_progress, shows_host_time_as_hours_minutes_and_seconds) {
    EXPECT_EQ(clock_text(0), "0:00:00");
    EXPECT_EQ(clock_text(3725), "1:02:05");
    EXPECT_EQ(clock_text(360000), "100:00:00");
}

}  // namespace
}  // namespace tallyscope::standin
