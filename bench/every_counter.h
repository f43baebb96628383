#pragma once
// Sets every counter of a store, persisted and session, to one value, with the averages that
// follow from it: the reports are measured with every counter at 0 and at 4294967295.

#include <cstdint>

#include "store.h"

namespace tallyscope::bench {

void set_every_counter(store& tallies, std::uint32_t value);

}  // namespace tallyscope::bench
