#pragma once
// The names under which each report is measured, every counter at 4294967295 against every
// counter at 0.

#include <cstdint>
#include <string>

namespace tallyscope::bench {

// "report/session_times" for report 0.
std::string report_benchmark_name(std::uint32_t index);

}  // namespace tallyscope::bench
