#pragma once
// Measuring a path against its floor from interleaved pairs: floor, path, floor, path, ... each
// pair close in time, so that whatever else the machine does at that moment weighs on both, and
// the ratio of each pair (path over floor) is a figure of its own. A line takes at least a set
// number of pairs, or as many as fit its time budget; when the interquartile range of the ratios
// straddles the target, more pairs are taken, up to a limit. Lines without a floor take samples
// of their figure the same way.
//
// The figures are kept as counters of the benchmark that measured them, as a spread each: the
// median under the figure's name, its quartiles and count beside (name_q1, name_q3, name_n).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "collecting_reporter.h"
#include "spread.h"

namespace tallyscope::bench {

// One measurement of one side: a cost or a rate; nothing when it could not be made.
using measure_once = std::function<std::optional<double>()>;

struct pair_budget {
    std::size_t pairs = 15;  // in the first round
    double seconds = 30;     // the first round's budget; it ends early when it runs out
    // Each further round, taken while the verdict is noisy, doubles the pairs and the budget.
    std::size_t rounds = 3;
};

struct paired_figures {
    spread ratio;  // of the pairs' ratios
    spread floor;
    spread path;
};

// Nothing when a measurement failed.
std::optional<paired_figures> measure_pairs(const measure_once& floor, const measure_once& path,
                                            const target& goal, const pair_budget& budget = {});
std::optional<spread> measure_samples(const measure_once& figure, const target& goal,
                                      const pair_budget& budget = {});

// The counters' names of a line with a floor.
inline constexpr std::string_view ratio_figure = "ratio";
inline constexpr std::string_view floor_figure = "floor";
inline constexpr std::string_view path_figure = "path";

void record_spread(benchmark::State& state, std::string_view name, const spread& figures);
void record_pairs(benchmark::State& state, const paired_figures& figures);
// The pairs, or the samples kept under `name`, measured once as the benchmark's iteration and kept
// as its counters; false, the benchmark skipped with `failure`, when a measurement failed.
bool run_pairs(benchmark::State& state, const measure_once& floor, const measure_once& path,
               const target& goal, const char* failure, const pair_budget& budget = {});
bool run_samples(benchmark::State& state, std::string_view name, const measure_once& figure,
                 const target& goal, const char* failure, const pair_budget& budget = {});

// The spread kept under `name`; a counter without quartiles is a spread of one figure.
std::optional<spread> recorded_spread(const measured& results, std::string_view name);

}  // namespace tallyscope::bench
