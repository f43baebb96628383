/*
 * Reads the file's fields first and defines the track only if that worked, so a failed read leaves
 * the session's tracks alone.
 */
#include "file_track.h"

#include <filesystem>

#include "audio_track.h"
#include "command_failed.h"
#include "host_session.h"

namespace tallyscope::standin {

track& define_file_track(host_session& session_host, const std::string& word) {
    auto read = read_file_fields(std::filesystem::path(word));
    if (!read.ok()) throw command_failed("cannot read " + word + ": " + read.error);
    return session_host.define_track(word, read.fields);
}

}  // namespace tallyscope::standin
