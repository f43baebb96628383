#pragma once
// The body of the status report, after its title line: the player's present state, every value
// asked of the host as its line is written.

#include "host_services.h"

namespace tallyscope {

void write_status(const host_services& services);

}  // namespace tallyscope
