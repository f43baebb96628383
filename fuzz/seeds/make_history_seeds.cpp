// Writes the seeds of the history look: listening histories written by the stand-in's own writer,
// one of a few plays and one of plays with every optional field empty, each a file of its own.
//   make_history_seeds OUT_DIR

#include <cstdio>
#include <filesystem>
#include <string>

#include "history_database.h"

namespace {

namespace fs = std::filesystem;
using tallyscope::standin::history_database;
using tallyscope::standin::history_row;

history_row play(std::int64_t started, const char* track, bool tagged) {
    history_row row;
    row.started_utc = started;
    row.played_seconds = 61.5;
    row.counted = tagged;
    row.stop_reason = "eof";
    row.start_command = "play";
    row.track = track;
    if (tagged) {
        row.title = std::string("Title of ") + track;
        row.artist = "Someone";
        row.album = "Album";
        row.codec = "FLAC";
        row.bitrate = 900;
        row.sample_rate = 44100;
        row.channels = 2;
        row.bits_per_sample = 16;
        row.length_seconds = 61.5;
    }
    row.program_command = "run";
    return row;
}

void write_history(const fs::path& folder, const std::string& name, bool tagged) {
    const fs::path profile = folder / (name + ".profile");
    {
        history_database database(profile);
        database.open_for_writing();
        for (int k = 0; k < 5; ++k)
            database.append(play(1767225600 + 3600 * k, k % 2 ? "a.flac" : "b.flac", tagged));
    }
    fs::rename(profile / history_database::file_name, folder / (name + ".sqlite"));
    fs::remove_all(profile);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_history_seeds OUT_DIR\n");
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "history_look";
    fs::create_directories(folder);
    write_history(folder, "tagged", true);
    write_history(folder, "untagged", false);
    return 0;
}
