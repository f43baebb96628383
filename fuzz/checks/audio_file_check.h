#pragma once
// What must hold for the stand-in's audio reader on any bytes under any name (audio_input.h): it
// ends, without a crash or a hang; a file it refuses gets a reason of the documented kind and no
// fields; a file it accepts has every stream field, each within what any audio stream can be
// (a rate from 0, for tracker modules only, to a megahertz; one channel or more; a length and a
// bitrate of zero or more; the file's own size and name), a codec and encoding named together;
// and a second reading gives the same answer.

#include <cstdint>
#include <span>
#include <string>

namespace tallyscope::reliability {

// Empty when every rule holds, else a description of the first one broken.
std::string check_audio_file(std::span<const std::uint8_t> input);

}  // namespace tallyscope::reliability
