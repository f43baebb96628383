#pragma once
// Virtual seconds in which nothing happens but the module's tick and the player's second pass in
// one loop of their own.

#include <cstdint>

#include "notifier.h"
#include "operating_system.h"
#include "player.h"

namespace tallyscope::standin {

// Lets a run of plain seconds pass, at most `at_most`: seconds in which one timer alone falls due,
// once, and the loaded track only moves on by a second and tells the module its time. The module
// gets the same calls in the same order, at the same host time, as when the seconds pass one at a
// time; only the general timer queue and the checks that cannot come true in such a second are
// left out. Returns how many passed: 0 when the next second is not plain.
std::uint64_t pass_plain_seconds(const operating_system& system, player& playback,
                                 notifier& notifications, std::uint64_t at_most);

}  // namespace tallyscope::standin
