#pragma once
// How every benchmark of the ratio table runs: several repetitions, reported by their median, so
// that a measured path and its limit are compared on steady figures.

#include <benchmark/benchmark.h>

namespace tallyscope::bench {

inline constexpr int repetitions = 5;

inline void repeated(benchmark::internal::Benchmark* benchmark) {
    benchmark->Repetitions(repetitions)->ReportAggregatesOnly(true);
}

}  // namespace tallyscope::bench
