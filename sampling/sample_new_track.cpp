/*
 * Reads the fields of a starting track once, turns their texts into numbers and adds these to the
 * sums of both scopes. Bins are raised along the way, and the bitrate, sample rate, bits and
 * channels are kept to work out the compression figure. The averages come last because they are
 * derived from the sums.
 */
#include "sample_new_track.h"

#include <cstdint>

#include "averages.h"
#include "classification.h"
#include "counter_pair.h"
#include "session_averages.h"
#include "text_to_number.h"
#include "track_fields.h"
#include "track_figures.h"

namespace tallyscope {

namespace {

constexpr counter_pair rating_sums{&store::session_sum_rating, &store::cfg_sum_rating};
constexpr counter_pair play_count_sums{&store::session_sum_play_count, &store::cfg_sum_play_count};
constexpr counter_pair bitrate_sums{&store::session_sum_bitrate, &store::cfg_sum_bitrate};
constexpr counter_pair filesize_sums{&store::session_sum_filesize_mib,
                                     &store::cfg_sum_filesize_mib};
constexpr counter_pair length_sums{&store::session_sum_length_seconds,
                                   &store::cfg_sum_length_seconds};
constexpr counter_pair date_sums{&store::session_sum_date, &store::cfg_sum_date};
constexpr counter_pair compression_sums{&store::session_sum_compression,
                                        &store::cfg_sum_compression};

// Signed figures join the unsigned sums modulo 2^32.
void add_signed(store& s, counter_pair sums, std::int32_t figure) noexcept {
    // A figure of -1 becomes 4294967295, so a sum of 10 wraps round to 9.
    add_to_pair(s, sums, static_cast<std::uint32_t>(figure));
}

}  // namespace

void sample_new_track(store& s, const host_services& host, metadb_handle& track) {
    const track_fields fields = read_track_fields(host, track);
    // Text that does not start with a number gives 0 and so leaves a sum unchanged; "320 kbps"
    // gives 320, and values beyond 32 bits stop at the nearest end of the range.
    const auto number = [&](track_field field) { return text_to_number(fields[field]); };

    tally_codec(s, fields[track_field::codec]);
    tally_encoding(s, fields[track_field::encoding]);

    add_signed(s, rating_sums, number(track_field::rating));
    add_signed(s, play_count_sums, number(track_field::play_count));
    const std::int32_t bitrate = number(track_field::bitrate);
    add_signed(s, bitrate_sums, bitrate);
    add_signed(s, filesize_sums, filesize_mib(number(track_field::filesize)));
    add_signed(s, length_sums, number(track_field::length_seconds));
    // The average passed here still excludes this track, as the averages are recomputed only at
    // the end.
    add_to_pair(s, date_sums, counted_year(number(track_field::date), s.session_avg_date));

    const std::int32_t sample_rate = number(track_field::sample_rate);
    tally_sample_rate(s, sample_rate);
    const std::int32_t bits_per_sample = number(track_field::bits_per_sample);
    tally_bits(s, bits_per_sample, fields[track_field::encoding]);
    const std::int32_t channels = tally_channels(s, number(track_field::channels));
    // The bins above take the sample rate and bits as read, while this figure takes them through
    // their figure_ functions. A channel number of 0 enters as 2.
    add_to_pair(s, compression_sums,
                compression_figure(bitrate, figure_sample_rate(sample_rate),
                                   figure_bits_per_sample(bits_per_sample), channels));

    // Both calls must follow the last addition, or the averages would lag one track behind their
    // sums.
    recompute_session_averages(s);
    recompute_total_averages(s);
}

}  // namespace tallyscope
