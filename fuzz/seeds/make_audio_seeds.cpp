// Writes the seed corpus of the audio reader's fuzz target: every file of ENCODED_DIR (small real
// files that scripts/fuzz.sh encodes at the start of a run) under every extension that the reader
// takes, as inputs of the target's form (audio_input.h), into OUT_DIR/audio_file; and a
// dictionary of those extensions and of the marks by which the formats are recognised into
// OUT_DIR/audio_file.dict.
//   make_audio_seeds ENCODED_DIR OUT_DIR

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "audio_input.h"
#include "formats.h"

namespace tallyscope::reliability {
namespace {

namespace fs = std::filesystem;

// What the formats' readers look for at the front of a file.
constexpr std::string_view marks[] = {
    "ID3",
    "fLaC",
    "OggS",
    "\x01vorbis",
    "OpusHead",
    "Speex   ",
    "\x7f"
    "FLAC",
    "ftyp",
    "moov",
    "mdia",
    "RIFF",
    "WAVE",
    "fmt ",
    "data",
    "FORM",
    "AIFF",
    "AIFC",
    "COMM",
    "SSND",
    "wvpk",
    "MAC ",
    "APETAGEX",
    "MPCK",
    "MP+",
    "TTA1",
    "SCRM",
    "IMPM",
    "Extended Module: ",
    "TAG",
    "Xing",
    "Info",
    "VBRI",
    // The first bytes of an ASF file's header object.
    "\x30\x26\xb2\x75\x8e\x66\xcf\x11",
};

std::string dictionary_entry(std::string_view text) {
    std::string entry = "\"";
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            entry += byte;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            entry += escaped;
        }
    }
    return entry + "\"\n";
}

std::vector<std::uint8_t> read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& file, const std::vector<std::uint8_t>& content) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()),
              static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace
}  // namespace tallyscope::reliability

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace tallyscope::reliability;
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_audio_seeds ENCODED_DIR OUT_DIR\n");
        return 2;
    }
    try {
        const fs::path out = argv[2];
        fs::create_directories(out / "audio_file");
        std::ofstream dictionary(out / "audio_file.dict");
        for (const auto mark : marks) dictionary << dictionary_entry(mark);
        for (const auto& format : tallyscope::audio::format_table)
            for (const auto extension : format.extensions)
                if (!extension.empty()) dictionary << dictionary_entry(extension);
        for (const auto& encoded : fs::directory_iterator(argv[1])) {
            const auto content = read_file(encoded.path());
            for (const auto& format : tallyscope::audio::format_table) {
                for (const auto extension : format.extensions) {
                    if (extension.empty()) continue;
                    write_file(
                        out / "audio_file" /
                            (encoded.path().filename().string() + "-as-" + std::string(extension)),
                        make_audio_input(extension, content));
                }
            }
        }
        if (!dictionary) throw std::runtime_error("cannot write the dictionary");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_audio_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
