#pragma once
// The table that the benchmark run ends with: one line per hot path, with the median of its
// figure and of its floor's, the median ratio of their interleaved pairs and its interquartile
// range, the number of pairs (or samples), the target and the verdict; and a last line that
// counts each verdict.

#include <ostream>

#include "collecting_reporter.h"

namespace tallyscope::bench {

// Prints the table; false when a line missed its target (FAIL). A line whose benchmark did not
// run (filtered out, or no stand-in to run) says so and does not fail, nor does a noisy one.
bool print_ratio_table(std::ostream& out, const measurements& results);

}  // namespace tallyscope::bench
