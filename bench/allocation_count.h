#pragma once
// Heap allocations made by this process, counted by the global operator new that the benchmark
// binary replaces (allocation_count.cpp). Only the benchmarks read the count.

#include <cstddef>

namespace tallyscope::bench {

std::size_t allocations_so_far() noexcept;

}  // namespace tallyscope::bench
