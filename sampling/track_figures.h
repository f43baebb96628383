#pragma once
// The figures a started track adds to the running sums, worked out from the numbers read from
// its fields. All arithmetic on the sums is unsigned 32-bit and wraps.

#include <cstdint>

namespace tallyscope {

// Whole MiB, truncated toward zero as signed division does.
constexpr std::int32_t filesize_mib(std::int32_t bytes) noexcept { return bytes / 1048576; }

constexpr bool is_plausible_year(std::uint32_t year) noexcept {
    return year >= 1900 && year <= 2100;
}

// The year a track counts with: its own when plausible (a negative number, taken as unsigned, is
// not), else the session's average year when that is plausible, else 2000.
constexpr std::uint32_t counted_year(std::int32_t year, std::uint32_t session_avg_date) noexcept {
    if (is_plausible_year(static_cast<std::uint32_t>(year)))
        return static_cast<std::uint32_t>(year);
    if (is_plausible_year(session_avg_date)) return session_avg_date;
    return 2000;
}

// Defaults that keep the compression figure's division away from zero; the tallies see the
// numbers as read.
constexpr std::int32_t figure_sample_rate(std::int32_t sample_rate) noexcept {
    return sample_rate == 0 ? 44100 : sample_rate;
}
constexpr std::int32_t figure_bits_per_sample(std::int32_t bits) noexcept {
    return bits == 0 ? 16 : bits;
}

// (bitrate x 100000 / rate) x bits x channels / 1000, every product modulo 2^32 and every
// division truncating. It multiplies by bits and channels on purpose: that is the figure the
// compression sums add up.
constexpr std::uint32_t compression_figure(std::int32_t bitrate, std::int32_t sample_rate,
                                           std::int32_t bits_per_sample,
                                           std::int32_t channels) noexcept {
    const std::uint32_t q =
        static_cast<std::uint32_t>(bitrate) * 100000u / static_cast<std::uint32_t>(sample_rate);
    const std::uint32_t p =
        q * static_cast<std::uint32_t>(bits_per_sample) * static_cast<std::uint32_t>(channels);
    return p / 1000u;
}

}  // namespace tallyscope
