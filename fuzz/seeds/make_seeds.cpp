// Writes seed corpora of the fuzz targets into the folder named on the command line, one folder per
// target: real saves of a fresh store and of one where every variable holds a value of its own and
// a few damaged forms of them, with a dictionary of the stored GUIDs (restore.dict); number texts;
// title-format scripts. The session scripts of the stand-in are files of their own.
//   make_seeds OUT_DIR

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue.h"
#include "persistence.h"
#include "restore_round.h"

namespace tallyscope::reliability {
namespace {

using bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

void write_file(const fs::path& file, const bytes& content) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()),
              static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void write_restore_seeds(const fs::path& folder) {
    const bytes fresh_save = restore_then_save({}, starting_store::fresh).saved;
    const bytes distinct_save = restore_then_save({}, starting_store::distinct).saved;

    const auto unknown = encode_guid("{01234567-89AB-CDEF-0123-456789ABCDEF}"_guid);
    const bytes unknown_record = bytes(unknown.begin(), unknown.end()) + bytes{3, 0, 0, 0, 7, 7, 7};
    const bytes cut(distinct_save.begin(), distinct_save.begin() + 1000);

    write_file(folder / "fresh.cfg", fresh_save);
    write_file(folder / "distinct.cfg", distinct_save);
    write_file(folder / "unknown_first.cfg", unknown_record + distinct_save);
    write_file(folder / "fresh_then_distinct.cfg", fresh_save + distinct_save);
    write_file(folder / "cut_inside_a_record.cfg", cut);
}

// One entry per persisted variable: its GUID as stored.
void write_restore_dictionary(const fs::path& file) {
    std::ofstream out(file);
    for (const auto& row : catalogue) {
        out << row.name << "=\"";
        for (const auto byte : encode_guid(row.guid)) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out << escaped;
        }
        out << "\"\n";
    }
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

constexpr std::string_view number_texts[] = {
    "0",
    "17",
    "-17",
    "+17",
    "  \t\n42",
    "1997-05-12",
    "?",
    "",
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    "99999999999999999999999",
    "007",
    "+-5",
    "4294967296",
    "1411 kbps",
};

// The scripts the module compiles for every new track, and some of the forms around them.
constexpr std::string_view title_formats[] = {
    "%rating%",
    "%play_count%",
    "%date%",
    "%bitrate%",
    "%filesize%",
    "%length_seconds%",
    "%samplerate%",
    "%__bitspersample%",
    "%__channels%",
    "$info(encoding)",
    "$info(codec)",
    "%filename%",
    "%Artist% - %TITLE%",
    "[%album%] $info(Codec) kbps",
    "100%",
    "$if(%title%)",
    "%%",
    "$info()",
    "plain text",
    "",
};

template <std::size_t n>
void write_texts(const fs::path& folder, const std::string_view (&texts)[n]) {
    int number = 0;
    for (const auto text : texts)
        write_file(folder / ("text_" + std::to_string(++number)), bytes(text.begin(), text.end()));
}

}  // namespace
}  // namespace tallyscope::reliability

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace tallyscope::reliability;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds OUT_DIR\n");
        return 2;
    }
    try {
        const fs::path out = argv[1];
        for (const auto* target : {"restore", "text_to_number", "title_format"})
            fs::create_directories(out / target);
        write_restore_seeds(out / "restore");
        write_restore_dictionary(out / "restore.dict");
        write_texts(out / "text_to_number", number_texts);
        write_texts(out / "title_format", title_formats);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
