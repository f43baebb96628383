#pragma once
// A path of a few nanoseconds against its floor, in this process: each side is a batch of calls
// timed by this thread's processor time, the batch large enough (found at the start) that the
// path's takes about a fifth of a millisecond, and the pairs are batches of the floor and of the
// path one after the other. Each side's figure is its seconds per call.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <optional>

#include "paired_runs.h"

namespace tallyscope::bench {

// Makes `calls` calls of one side.
using call_batch = std::function<void(std::size_t calls)>;

// Measures the pairs and keeps them as the benchmark's counters.
void run_call_pairs(benchmark::State& state, const call_batch& floor, const call_batch& path,
                    const target& goal);

}  // namespace tallyscope::bench
