#pragma once
// Tracks started through the play callback, against the fake host: each test describes a track by
// how it differs from an ordinary one.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "component_fixture.h"
#include "play_callback_tallyscope.h"

namespace tallyscope::testing {

using track_changes = std::map<std::string, std::string>;

// A lossless 16-bit stereo FLAC track at 44100 Hz and 1411 kbps, 3 MiB and 200 s long, from 2000.
inline track_changes ordinary_fields() {
    return {
        {"rating", "3"},         {"play_count", "1"},
        {"date", "2000"},        {"bitrate", "1411"},
        {"filesize", "3145728"}, {"length_seconds", "200"},
        {"samplerate", "44100"}, {"__bitspersample", "16"},
        {"__channels", "2"},     {"info:encoding", "lossless"},
        {"info:codec", "FLAC"},
    };
}

inline fake_track make_track(const track_changes& changes = {}) {
    auto fields = ordinary_fields();
    for (const auto& [key, value] : changes) fields[key] = value;
    return fake_track(std::move(fields));
}

// Names each case of a parameterised suite by its row's `name`.
struct by_case_name {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
        return param.param.name;
    }
};

struct new_track_fixture : component_fixture {
    void start(metadb_handle& track) { play.on_playback_new_track(&track); }
    void start(const track_changes& changes = {}) {
        auto track = make_track(changes);
        start(track);
    }

    play_callback_tallyscope play{tallies, services};
};

}  // namespace tallyscope::testing
