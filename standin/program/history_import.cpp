/*
 * Feeds the listens of a file or of standard input into the profile's history and reports the
 * outcome. The reader runs inside the database's import call and hands plays over through the
 * callback it gets there, so an exception from the reader passes through the import before it is
 * caught here. The counts go to `out` only once finish() has returned; a refusal goes to `output`,
 * with exit status 1.
 */
#include "history_import.h"

#include <cerrno>
#include <fstream>
#include <iostream>
#include <system_error>

#include "history_database.h"
#include "listen_reading.h"
#include "script_runner.h"
#include "text_conversions.h"

namespace tallyscope::standin {

namespace {

// "1 play", "12 plays"
std::string plays(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " play" : " plays");
}

}  // namespace

int import_history(const std::filesystem::path& profile, const std::string& file,
                   host_output& output, std::ostream& out) {
    const bool standard_input = file == "-";
    const std::string shown = standard_input ? std::string(standard_input_name) : file;
    const std::string refused = "standin: cannot import " + shown + ": ";
    const std::string kept = "; nothing of it was imported";
    std::ifstream opened;
    if (!standard_input) {
        const auto path = path_from_utf8(file);
        std::error_code error;
        // With an error code this does not throw: a path that cannot be examined counts as no
        // folder, and the open below reports it.
        if (std::filesystem::is_directory(path, error)) {
            output.message(refused + "it is a folder");
            return 1;
        }
        opened.open(path, std::ios::binary);
        if (!opened) {
            // A failed open need not set errno, and zero would read as success, so ENOENT stands
            // in.
            output.message(refused + "cannot open it: " +
                           std::generic_category().message(errno ? errno : ENOENT));
            return 1;
        }
    }
    std::istream& in = standard_input ? std::cin : opened;

    history_database database(profile);
    const std::string history = "the listening history " + path_to_utf8(database.file());
    const shown_zone local = shown_zone::local();
    listen_format format = listen_format::listenbrainz;
    imported_plays counts;
    try {
        database.open_for_writing();
        counts = database.import([&](const history_database::play_taker& take) {
            format = read_listen_file(in, local, take);
            if (in.bad()) throw listen_file_error(0, "it could not be read to its end");
        });
        database.finish();
    } catch (const listen_file_error& failure) {
        output.message(refused +
                       (failure.line() > 0 ? "line " + std::to_string(failure.line()) + ": " : "") +
                       failure.what() + kept);
        return 1;
    } catch (const history_error& failure) {
        output.message(refused + "cannot write " + history + ": " + failure.what() +
                       (failure.what_kind() == history_error::kind::unusable
                            ? "; the next command that plays keeps it aside and starts a new one"
                            : "") +
                       kept);
        return 1;
    }
    out << shown << " (" << format_title(format) << "): " << plays(counts.added) << " added, "
        << counts.present << " already in the history\n";
    out.flush();
    return 0;
}

}  // namespace tallyscope::standin
