#pragma once
// ID3v2.3 frames that the encoders cannot write, built byte by byte, so that reading them is
// checked against an independent writer.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tallyscope::testing {

// A popularimeter: rating 1 to 255 (0 unrated) and play counter.
std::string popm_frame(std::uint8_t rating, std::uint32_t counter);
// A play counter.
std::string pcnt_frame(std::uint32_t count);

// A unique file identifier of `owner`, as MusicBrainz Picard writes the recording's id.
std::string ufid_frame(const std::string& owner, const std::string& identifier);

// Puts an ID3v2.3 tag holding `frames` in front of the file's content.
void prepend_id3v2(const std::filesystem::path& file, const std::string& frames);

}  // namespace tallyscope::testing
