#pragma once
// The table that the benchmark run ends with: one line per hot path, with its figure, the figure
// of its limit measured in the same run, their ratio, the target and whether it was met.

#include <ostream>

#include "collecting_reporter.h"

namespace tallyscope::bench {

// Prints the table; false when a line missed its target. A line whose benchmarks did not run
// (filtered out, or no stand-in to run) says so and does not fail.
bool print_ratio_table(std::ostream& out, const measurements& results);

}  // namespace tallyscope::bench
