/*
 * Turns single measurements into spreads and keeps them as benchmark counters. Pairs and lone
 * samples share one loop, take_rounds, which knows them through callbacks alone: it asks for one
 * more figure, for the number so far and for their spread, and the verdict on that spread decides
 * whether another round follows. The run_ functions place such a measurement inside the
 * benchmark's own loop and store the result through record_spread, whose counter names
 * recorded_spread later looks up.
 */
#include "paired_runs.h"

#include <chrono>
#include <string>
#include <vector>

namespace tallyscope::bench {

namespace {

// Fewer than this many figures make no quartiles worth a verdict, whatever the budget.
constexpr std::size_t fewest = 5;

using steady = std::chrono::steady_clock;

// Takes figures with `take_one` (false when it failed) until `count()` reaches the round's
// number, or the round's budget runs out; then judges `judged()` against the target, and goes on
// with another round while the verdict is noisy. False when a measurement failed.
bool take_rounds(const std::function<bool()>& take_one, const std::function<std::size_t()>& count,
                 const std::function<spread()>& judged, const target& goal,
                 const pair_budget& budget) {
    std::size_t wanted = budget.pairs;
    double seconds = budget.seconds;
    for (std::size_t round = 0; round < budget.rounds; ++round) {
        const auto start = steady::now();
        const std::size_t before = count();
        while (count() < wanted) {
            const std::chrono::duration<double> spent = steady::now() - start;
            // The clock is read before a figure is taken, so a slow one may run past the budget.
            // Figures of earlier rounds do not count here: time cannot end a round until that
            // round has added five of its own.
            if (spent.count() > seconds && count() - before >= fewest) break;
            if (!take_one()) return false;
        }
        // The verdict is on all figures so far, not on this round's alone.
        if (verdict_of(judged(), goal) != verdict::noisy) return true;
        // With 15 pairs and no round cut short, the totals aimed at are 15, then 15 + 2 * 15 * 1 =
        // 45, then 45 + 2 * 15 * 2 = 105. Counting from the figures in hand keeps the step whole
        // after a round that ran out of time.
        wanted = count() + 2 * budget.pairs * (std::size_t(1) << round);
        seconds *= 2;
    }
    // Still noisy after the last round is no failure: the caller gets the figures as they stand.
    return true;
}

}  // namespace

std::optional<paired_figures> measure_pairs(const measure_once& floor, const measure_once& path,
                                            const target& goal, const pair_budget& budget) {
    std::vector<double> floors, paths, ratios;
    const auto take_one = [&] {
        const auto below = floor();
        if (!below) return false;
        const auto above = path();
        // The floor is the divisor below, so a zero or negative one ends the measurement as a
        // failure. The checks come before the first push_back, which keeps the three vectors
        // equally long.
        if (!above || *below <= 0) return false;
        floors.push_back(*below);
        paths.push_back(*above);
        ratios.push_back(*above / *below);
        return true;
    };
    if (!take_rounds(
            take_one, [&] { return ratios.size(); }, [&] { return spread_of(ratios); }, goal,
            budget))
        return std::nullopt;
    // The ratio's median is that of the pairs' own ratios, not the path's median over the floor's:
    // floor and path of 1 and 3, 2 and 2, 4 and 8 give 2, where the medians would give 3 / 2 =
    // 1.5.
    return paired_figures{spread_of(ratios), spread_of(floors), spread_of(paths)};
}

std::optional<spread> measure_samples(const measure_once& figure, const target& goal,
                                      const pair_budget& budget) {
    std::vector<double> figures;
    const auto take_one = [&] {
        const auto value = figure();
        if (!value) return false;
        figures.push_back(*value);
        return true;
    };
    if (!take_rounds(
            take_one, [&] { return figures.size(); }, [&] { return spread_of(figures); }, goal,
            budget))
        return std::nullopt;
    return spread_of(figures);
}

void record_spread(benchmark::State& state, std::string_view name, const spread& figures) {
    const std::string base(name);
    state.counters[base] = figures.median;
    state.counters[base + "_q1"] = figures.q1;
    state.counters[base + "_q3"] = figures.q3;
    // Counters hold doubles, so the count is converted here and back in recorded_spread.
    state.counters[base + "_n"] = static_cast<double>(figures.count);
}

void record_pairs(benchmark::State& state, const paired_figures& figures) {
    record_spread(state, ratio_figure, figures.ratio);
    record_spread(state, floor_figure, figures.floor);
    record_spread(state, path_figure, figures.path);
}

bool run_pairs(benchmark::State& state, const measure_once& floor, const measure_once& path,
               const target& goal, const char* failure, const pair_budget& budget) {
    // One iteration is a complete measurement with all its rounds; a further iteration would
    // measure again and overwrite the counters.
    for (auto _ : state) {
        const auto figures = measure_pairs(floor, path, goal, budget);
        if (!figures) {
            state.SkipWithError(failure);
            return false;
        }
        record_pairs(state, *figures);
    }
    return true;
}

bool run_samples(benchmark::State& state, std::string_view name, const measure_once& figure,
                 const target& goal, const char* failure, const pair_budget& budget) {
    for (auto _ : state) {
        const auto figures = measure_samples(figure, goal, budget);
        if (!figures) {
            state.SkipWithError(failure);
            return false;
        }
        record_spread(state, name, *figures);
    }
    return true;
}

std::optional<spread> recorded_spread(const measured& results, std::string_view name) {
    const std::string base(name);
    const auto value = [&](const std::string& counter) -> std::optional<double> {
        const auto found = results.counters.find(counter);
        if (found == results.counters.end()) return std::nullopt;
        return found->second;
    };
    const auto median = value(base);
    if (!median) return std::nullopt;
    // Parts fall back one by one: a lone counter of 7 becomes median 7, quartiles 7 and 7, count
    // 1.
    return spread{*median, value(base + "_q1").value_or(*median),
                  value(base + "_q3").value_or(*median),
                  static_cast<std::size_t>(value(base + "_n").value_or(1))};
}

}  // namespace tallyscope::bench
