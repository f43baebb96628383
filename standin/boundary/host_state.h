#pragma once
// The host's own state that the module can ask about: where its profile is, its version, its
// player options and the active playback order. It belongs to the host, so it outlives a restart.

#include <cstddef>
#include <string>

namespace tallyscope::standin {

struct host_state {
    // The profile folder as the user named it; reported to the module exactly so, which keeps
    // transcripts free of per-run paths.
    std::string profile_path;
    bool portable_mode = false;

    // The version text of the running host, and the one that the next start will run.
    std::string version_text;
    std::string next_version_text;

    bool cursor_follows_playback = false;
    bool playback_follows_cursor = false;
    bool always_on_top = false;
    bool stop_after_current = false;
    std::size_t playback_order = 0;
};

}  // namespace tallyscope::standin
