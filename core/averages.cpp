/*
 * Derives the total averages from sums in the store. Two tables pair each sum with its average,
 * and recomputing and clearing walk the same tables, so a new row is covered by both; the played
 * percentage is handled apart.
 */
#include "averages.h"

#include <array>

namespace tallyscope {

namespace {

template <class Average>
struct quotient {
    cfg_uint store::*sum;
    Average store::*average;
};

constexpr std::array<quotient<double>, 6> double_quotients{{
    {&store::cfg_track_playback_seconds, &store::total_avg_playback_seconds},
    {&store::cfg_sum_rating, &store::total_avg_rating},
    {&store::cfg_sum_play_count, &store::total_avg_play_count},
    {&store::cfg_sum_bitrate, &store::total_avg_bitrate},
    {&store::cfg_sum_length_seconds, &store::total_avg_length_seconds},
    {&store::cfg_sum_date, &store::total_avg_date},
}};

constexpr std::array<quotient<std::uint32_t>, 2> integer_quotients{{
    {&store::cfg_sum_filesize_mib, &store::total_avg_filesize_mib},
    {&store::cfg_sum_compression, &store::total_avg_compression},
}};

}  // namespace

void recompute_total_averages(store& tallies) noexcept {
    const std::uint32_t tracks = tallies.cfg_tracks_started;
    if (tracks == 0) return;
    for (const auto& q : double_quotients)
        tallies.*q.average = static_cast<double>((tallies.*q.sum).get()) / tracks;
    // Integer division drops the fraction: 11 MiB over 4 tracks gives 2.
    for (const auto& q : integer_quotients) tallies.*q.average = (tallies.*q.sum).get() / tracks;
    // Comes last because it reads two averages set above: 200 seconds played of 250 gives 80.
    tallies.total_played_percent =
        tallies.total_avg_playback_seconds * 100 / tallies.total_avg_length_seconds;
}

// The sums stay, so a recompute while tracks are still counted brings the averages back.
void clear_total_averages(store& tallies) noexcept {
    for (const auto& q : double_quotients) tallies.*q.average = 0.0;
    for (const auto& q : integer_quotients) tallies.*q.average = 0;
    tallies.total_played_percent = 0.0;
}

}  // namespace tallyscope
