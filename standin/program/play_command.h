#pragma once
// `standin play PATH...`: audio files, and the audio files found in folders at any depth, played
// one after another to their end in host time, then the module's nine reports. Host time is
// virtual as in a session script, so a folder of a thousand tracks plays in moments.
//
// The files play in the order given, a folder's files in sorted order. The first starts with the
// command play, each following one with the command default when the one before has reached its
// end (end of file), as a player moves through its queue. A file shorter than a second has a
// length of 0 and stops (end of file) as soon as it has started. A path that gives nothing to play
// (a file that cannot be read or is no audio file, a folder that cannot be listed or holds no
// audio file) is named on standard error with the reason and skipped; the rest goes on. So is a
// subfolder that cannot be listed. When none of the paths can be read at all, no session starts.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "host_output.h"
#include "host_session.h"

namespace tallyscope::standin {

// The exit status of a run that skipped some of what it was given and played the rest.
inline constexpr int skipped_status = 3;

// What the paths ask to play.
struct play_list {
    // In the order to play them: each file path as given, each folder's files in sorted order.
    std::vector<std::string> files;
    // The folders and subfolders that could not be listed or held no audio files.
    std::size_t skipped_folders = 0;
    // False when no file could be opened and no folder gave a file: there is nothing to play.
    bool any_readable = false;
};

// The files of `paths`. Each folder skipped is named on `output` with the reason; when nothing can
// be played, so is each path that cannot be opened, and that no session was started.
play_list gather_files(std::span<const std::string> paths, host_output& output);

// Plays `list` with a host made of `options`, writing the progress to standard error. Returns 0
// when everything played, 1 when the session could not do what it was asked (as for a script:
// the module could not be loaded, a report could not be run, the store could not be saved, the
// module broke the contract), else skipped_status when anything was skipped.
int play_files(const host_options& options, const play_list& list, host_output& output);

}  // namespace tallyscope::standin
