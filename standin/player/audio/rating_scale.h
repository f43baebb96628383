#pragma once
// An ID3v2 popularimeter (POPM) rates from 1 to 255, 0 meaning unrated; players show it as one to
// five stars and write 1, 64, 128, 196 and 255 for them. Each star takes the band around its value,
// so ratings written by any player land on the star it meant.

#include <array>
#include <cstdint>

namespace tallyscope::audio {

struct star_band {
    std::uint8_t lowest;  // the smallest POPM rating that shows `stars`
    int stars;
};

inline constexpr std::array star_bands = {
    star_band{224, 5}, star_band{160, 4}, star_band{96, 3}, star_band{32, 2}, star_band{1, 1},
};

// The stars of a POPM rating, 0 when unrated.
constexpr int popm_stars(std::uint8_t rating) {
    for (const auto& band : star_bands) {
        if (rating >= band.lowest) return band.stars;
    }
    return 0;
}

}  // namespace tallyscope::audio
