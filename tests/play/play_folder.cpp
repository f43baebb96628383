/*
 * Builds short real audio files from a table that pairs each file's recipe with the field values
 * expected of it. For each row sox synthesizes a 440 Hz sine, either straight into the final WAV
 * or into a temporary source that the row's command line then encodes and tags. The functions
 * answer with an empty optional on success and with the reason on failure. A row's rate, channels
 * and seconds go to sox, so they have to agree with the expected texts beside them.
 */
#include "play_folder.h"

#include "placeholders.h"
#include "shell.h"

namespace tallyscope::testing {

namespace {

// A test pairs these rows with history rows by position, so a new row has to stand where a search
// of the folder finds its path. Uncompressed bitrates follow from the format: 44100 * 16 * 2 gives
// 1411 kbps for pcm/cd.wav, and the same number is the upper limit for FLAC and WavPack at that
// format.
const play_file files[] = {
    {"album/01 intro.flac",
     "flac",
     44100,
     16,
     2,
     3,
     "flac -s -T DATE=1997 -T RATING=4 -T PLAY_COUNT=12 -T \"ALBUMARTIST=Zoë Ågren\" -o {out} "
     "{in}",
     {"FLAC", "lossless", "44100", "16", "2", "3", "1997", "4", "12", "Zoë Ågren", 100, 1411}},
    {"album/02 song.mp3",
     "lame",
     44100,
     16,
     2,
     4,
     "lame --quiet -b 128 --ty 2001 --tv TXXX=RATING=3 --tv TXXX=PLAY_COUNT=9 --tv "
     "\"TPE2=久石 譲\" {in} {out}",
     {"MP3", "lossy", "44100", "", "2", "4", "2001", "3", "9", "久石 譲", 128, 131}},
    {"album/03 hires.flac",
     "flac",
     96000,
     24,
     2,
     2,
     "flac -s -T DATE=2010-05-12 -T RATING=5 -o {out} {in}",
     {"FLAC", "lossless", "96000", "24", "2", "2", "2010-05-12", "5", "?", "?", 100, 4608}},
    {"live/lossless.wv",
     "wavpack",
     44100,
     16,
     2,
     2,
     "wavpack -q -y -w Year=1999 -w Rating=3 -w Play_Count=5 -w \"Album Artist=Various\" {in} -o "
     "{out}",
     {"WavPack", "lossless", "44100", "16", "2", "2", "1999", "3", "5", "Various", 100, 1411}},
    {"live/mono.mp3",
     "lame",
     32000,
     16,
     1,
     5,
     "lame --quiet -m m -b 64 {in} {out}",
     {"MP3", "lossy", "32000", "", "1", "5", "?", "?", "?", "?", 64, 66}},
    {"live/vorbis.ogg",
     "oggenc",
     48000,
     16,
     2,
     3,
     "oggenc -Q -b 96 -c DATE=2005 -c RATING=2 -c PLAY_COUNT=7 -c ALBUMARTIST=방탄소년단 -o {out} "
     "{in}",
     {"Vorbis", "lossy", "48000", "", "2", "3", "2005", "2", "7", "방탄소년단", 8, 140}},
    {"pcm/cd.wav",
     "sox",
     44100,
     16,
     2,
     7,
     "",
     {"PCM", "lossless", "44100", "16", "2", "7", "?", "?", "?", "?", 1411, 1411}},
    {"pcm/surround.wav",
     "sox",
     48000,
     24,
     6,
     2,
     "",
     {"PCM", "lossless", "48000", "24", "6", "2", "?", "?", "?", "?", 6912, 6912}},
    {"speech.opus",
     "opusenc",
     48000,
     16,
     2,
     3,
     "opusenc --quiet --bitrate 64 --comment RATING=1 --comment \"ALBUMARTIST=Party 🎉\" {in} "
     "{out}",
     {"Opus", "lossy", "48000", "", "2", "3", "?", "1", "?", "Party 🎉", 30, 120}},
};

}  // namespace

std::span<const play_file> play_files() { return files; }

std::optional<std::string> make_play_file(const play_file& file,
                                          const std::filesystem::path& folder) {
    for (const auto tool : {std::string_view("sox"), file.tool})
        if (!has_tool(tool)) return std::string(tool) + " is not installed";
    const auto out = folder / file.path;
    std::filesystem::create_directories(out.parent_path());
    // The source takes the whole file name, as in "01 intro.flac.source.wav", so outputs that
    // differ only in extension don't share one.
    const auto source =
        file.command.empty() ? out : out.parent_path() / (out.filename().string() + ".source.wav");
    // No dither, so that every run makes the same samples.
    const auto sox = "sox -D -n -r " + std::to_string(file.rate) + " -b " +
                     std::to_string(file.bits) + " -c " + std::to_string(file.channels) + " " +
                     quoted(source) + " synth " + std::to_string(file.seconds) + " sine 440";
    if (!run(sox)) return "sox failed: " + sox;
    if (file.command.empty()) return std::nullopt;
    const auto command =
        with_placeholders(file.command, {{"{in}", quoted(source)}, {"{out}", quoted(out)}});
    // The result is held until the source is removed, on failure too; a source left behind would
    // be one more audio file in the folder.
    const bool encoded = run(command);
    std::filesystem::remove(source);
    if (!encoded) return "the encoder failed: " + command;
    return std::nullopt;
}

std::optional<std::string> make_play_folder(const std::filesystem::path& folder) {
    // Stops at the first failure and leaves the files made before it in place.
    for (const auto& file : files)
        if (auto reason = make_play_file(file, folder)) return reason;
    return std::nullopt;
}

}  // namespace tallyscope::testing
