#pragma once
// The five reset commands: a yes/no confirmation, then one group of totals (or all four) back to
// its start values, a new reset stamp and a console line saying so.

#include <cstdint>

#include "host_services.h"
#include "store.h"

namespace tallyscope {

inline constexpr std::uint32_t reset_command_count = 5;

// Runs the reset command `index`; an index of 5 or more does nothing.
void run_reset(std::uint32_t index, store& values, const host_services& services);

}  // namespace tallyscope
