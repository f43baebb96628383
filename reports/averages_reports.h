#pragma once
// The body of the session and the total averages report, after its title line.

#include "host_services.h"
#include "report_scope.h"
#include "store.h"

namespace tallyscope {

void write_averages(scope in, store& values, const host_services& services);

}  // namespace tallyscope
