#pragma once
// The body of the session and the total times report, after its title line.

#include "host_services.h"
#include "report_scope.h"
#include "store.h"

namespace tallyscope {

void write_times(scope in, store& values, const host_services& services);

}  // namespace tallyscope
