#pragma once
// The body of the session and the total events report, after its title line.

#include "host_services.h"
#include "report_scope.h"
#include "store.h"

namespace tallyscope {

void write_events(scope in, store& values, const host_services& services);

}  // namespace tallyscope
