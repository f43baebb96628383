/*
 * Prepares the benchmarks' input under one scratch folder, by running shell commands and linking
 * to what they made. The first call of get() runs the constructor, which encodes one file per row
 * of the table and stops at the first failure with problem_ set. files() deals those encoded files
 * out in turn, so problem() must be found empty before it is called. Folders and zero-filled files
 * are reused by later calls, while a profile is new at each call.
 */
#include "play_folders.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "placeholders.h"

namespace tallyscope::bench {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t album_size = 500;

struct encoding {
    std::string_view file;
    std::string_view sox;      // the source's format: sox options before the file name
    std::string_view command;  // {in} is the source, {out} the file; empty: sox writes the file
};

// Two seconds each, tagged as a collection's files are.
constexpr encoding encodings[] = {
    {"a.flac", "-r 44100 -b 16 -c 2",
     "flac -s -T ARTIST=Band -T TITLE=Song -T DATE=1997 -T TRACKNUMBER=1 -o {out} {in}"},
    {"b.flac", "-r 96000 -b 24 -c 2", "flac -s -T ARTIST=Band -T TITLE=Hires -o {out} {in}"},
    {"c.mp3", "-r 44100 -b 16 -c 2",
     "lame --quiet -b 192 --ta Band --tt Song --ty 2001 --tn 2 {in} {out}"},
    {"d.mp3", "-r 44100 -b 16 -c 2", "lame --quiet -V 4 --ta Band --tt Variable {in} {out}"},
    {"e.ogg", "-r 44100 -b 16 -c 2",
     "oggenc -Q -q 4 -c ARTIST=Band -c TITLE=Song -c DATE=2005 -o {out} {in}"},
    {"f.ogg", "-r 48000 -b 16 -c 1", "oggenc -Q -q 1 -c TITLE=Voice -o {out} {in}"},
    {"g.wav", "-r 44100 -b 16 -c 2", ""},
    {"h.wav", "-r 22050 -b 8 -c 1", ""},
};

// Single quotes keep the shell from reading anything inside them; a quote in the path closes the
// string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string quoted(const fs::path& file) {
    std::string out = "'";
    for (const char c : file.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The shell runs the command, so paths in it must already be quoted. A program that is not
// installed gives a nonzero status too, and so counts as a failure.
bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

play_folders& play_folders::get() {
    static play_folders folders;
    return folders;
}

play_folders::play_folders() {
    fs::create_directories(root_ / "encoded");
    for (const auto& made : encodings) {
        const auto out = root_ / "encoded" / made.file;
        // Without an encoder, sox writes the final file itself; otherwise it writes source.wav,
        // which the next encoded row overwrites.
        const auto source = made.command.empty() ? out : root_ / "source.wav";
        if (!run("sox -n " + std::string(made.sox) + " " + quoted(source) +
                 " synth 2 sine 220-880")) {
            problem_ = "sox could not make a source (is sox installed?)";
            return;
        }
        if (!made.command.empty()) {
            const auto command = testing::with_placeholders(
                made.command, {{"{in}", quoted(source)}, {"{out}", quoted(out)}});
            if (!run(command)) {
                problem_ = "an encoder failed (flac, lame and oggenc are needed): " + command;
                return;
            }
        }
        encoded_.push_back(out);
    }
}

// The reference points into folders_, and a call with a new count may move the elements, so use it
// before asking for another size.
const play_folder& play_folders::files(std::size_t count) {
    for (const auto& [made_count, made] : folders_)
        if (made_count == count) return made;
    play_folder made{root_ / ("files-" + std::to_string(count)), {}};
    for (std::size_t i = 0; i < count; ++i) {
        const auto album = made.folder / ("album " + std::to_string(i / album_size));
        // The first file of an album makes its folder, which must exist before a link is put in
        // it.
        if (i % album_size == 0) fs::create_directories(album);
        const auto& source = encoded_[i % encoded_.size()];
        // File 1203 of a folder becomes "album 2/203 d.mp3": 1203 / 500 = 2, 1203 % 500 = 203, and
        // 1203 % 8 = 3 picks the fourth encoded file. The number in front keeps names within an
        // album distinct.
        auto file = album / (std::to_string(i % album_size) + " " + source.filename().string());
        fs::create_hard_link(source, file);
        made.files.push_back(std::move(file));
    }
    return folders_.emplace_back(count, std::move(made)).second;
}

fs::path play_folders::not_audio(std::uintmax_t size) {
    const auto file = root_ / ("not audio " + std::to_string(size) + ".mp3");
    if (!fs::exists(file)) {
        // The temporary stream creates an empty file and closes it at once, since resize_file
        // needs an existing file.
        std::ofstream{file};
        fs::resize_file(file, size);
    }
    return file;
}

fs::path play_folders::fresh_profile() {
    // The counter only goes up, so a name does not come back after its folder is removed.
    const auto profile = root_ / ("profile-" + std::to_string(profiles_++));
    fs::create_directories(profile);
    return profile;
}

}  // namespace tallyscope::bench
