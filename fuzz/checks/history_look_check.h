#pragma once
// What must hold for a look at a listening history made of any bytes: opening it and asking every
// query ends, without a crash or a hang, either with a history_error or with answers that any
// history can give (counts and seconds of none or more, and finite; every play of a period in the
// total; hours and weekdays of a week), the same answers a second time, and the file as it was.

#include <cstdint>
#include <span>
#include <string>

namespace tallyscope::reliability {

// Empty when every rule holds, else a description of the first one broken.
std::string check_history_look(std::span<const std::uint8_t> input);

}  // namespace tallyscope::reliability
