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
// audio file) is named on standard error with the reason and skipped; the rest goes on.

#include <span>
#include <string>

#include "host.h"
#include "host_output.h"

namespace tallyscope::standin {

// The exit status of a run that skipped some of what it was given and played the rest.
inline constexpr int skipped_status = 3;

// Plays `paths` with a host made of `options`, writing the progress to standard error. Returns 0
// when everything played, 1 when the session could not do what it was asked (as for a script:
// the module could not be loaded, a report could not be run, the store could not be saved, the
// module broke the contract), else skipped_status when anything was skipped.
int play_files(const host_options& options, std::span<const std::string> paths,
               host_output& output);

}  // namespace tallyscope::standin
