#include "session_averages.h"

namespace tallyscope {

void recompute_session_averages(store& s) noexcept {
    const std::uint32_t n = s.session_new_track;
    if (n == 0) return;
    const double tracks = n;
    s.session_avg_playback_seconds = s.session_playback_seconds / tracks;
    s.session_avg_rating = s.session_sum_rating / tracks;
    s.session_avg_play_count = s.session_sum_play_count / tracks;
    s.session_avg_bitrate = s.session_sum_bitrate / tracks;
    s.session_avg_filesize_mib = s.session_sum_filesize_mib / n;
    s.session_avg_length_seconds = s.session_sum_length_seconds / tracks;
    s.session_avg_date = s.session_sum_date / n;
    s.session_avg_compression = s.session_sum_compression / n;
    // No guard: an average length of 0 gives an infinite value or one that is not a number.
    s.session_played_percent = s.session_avg_playback_seconds * 100 / s.session_avg_length_seconds;
}

}  // namespace tallyscope
