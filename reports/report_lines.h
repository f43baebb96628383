#pragma once
// Lines that several reports share: the closing line and the reset line of a total report.

#include <string_view>

#include "host_services.h"
#include "reset_stamp.h"
#include "store.h"

namespace tallyscope {

inline constexpr std::string_view closing_line = "-----------------";

// Writes the group's reset line, unless the group was never stamped (year 0).
void print_reset_line(const host_services& services, const store& values,
                      const stamp_fields& stamp);

}  // namespace tallyscope
