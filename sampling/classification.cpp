/*
 * Sorts one property of a track at a time: a linear search of that property's table finds the
 * counter pair to raise in both scopes. Codec, sample rate and bits share one helper that falls
 * back to a catch-all pair. The channel tally also returns a number, which the caller needs for
 * later arithmetic.
 */
#include "classification.h"

#include <algorithm>

namespace tallyscope {

namespace {

template <class Table, class Key>
auto find_row(const Table& table, const Key& key) noexcept {
    // Gives table.end() when no key matches, so callers must test the result before they
    // dereference it.
    return std::find_if(table.begin(), table.end(),
                        [&](const auto& row) { return row.key == key; });
}

template <class Table, class Key>
void raise_matching(store& s, const Table& table, const Key& key, counter_pair other) noexcept {
    const auto row = find_row(table, key);
    raise_pair(s, row != table.end() ? row->pair : other);
}

}  // namespace

void tally_codec(store& s, std::string_view codec) noexcept {
    raise_matching(s, codec_table, codec, codec_other);
}

void tally_encoding(store& s, std::string_view encoding) noexcept {
    const auto row = find_row(encoding_table, encoding);
    if (row != encoding_table.end()) raise_pair(s, row->pair);
}

void tally_sample_rate(store& s, std::int32_t sample_rate) noexcept {
    raise_matching(s, sample_rate_table, sample_rate, sample_rate_other);
}

void tally_bits(store& s, std::int32_t bits_per_sample, std::string_view encoding) noexcept {
    if (encoding != lossless_text) return;
    raise_matching(s, bits_table, bits_per_sample, bits_other);
}

// For example, 0 raises the stereo pair and returns 2, while 6 raises channels_other and returns
// 6.
std::int32_t tally_channels(store& s, std::int32_t channels) noexcept {
    const auto row = find_row(channel_table, channels);
    if (row == channel_table.end()) {
        raise_pair(s, channels_other);
        return channels;
    }
    raise_pair(s, row->pair);
    return row->channels_used;
}

}  // namespace tallyscope
