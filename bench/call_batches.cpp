#include "call_batches.h"

#include "cpu_clock.h"

namespace tallyscope::bench {

namespace {

constexpr double batch_seconds = 2e-4;
constexpr std::size_t most_calls = std::size_t(1) << 30;
// Many short pairs: they cost little, and the shorter a batch the less often a batch is
// interrupted.
constexpr pair_budget call_budget{.pairs = 51, .seconds = 2, .rounds = 3};

double seconds_of(const call_batch& batch, std::size_t calls) {
    const double start = thread_cpu_seconds();
    batch(calls);
    return thread_cpu_seconds() - start;
}

}  // namespace

void run_call_pairs(benchmark::State& state, const call_batch& floor, const call_batch& path,
                    const target& goal) {
    std::size_t calls = 1;
    while (calls < most_calls && seconds_of(path, calls) < batch_seconds) calls *= 2;
    const auto per_call = [calls](const call_batch& batch) {
        return [calls, &batch]() -> std::optional<double> {
            return seconds_of(batch, calls) / static_cast<double>(calls);
        };
    };
    run_pairs(state, per_call(floor), per_call(path), goal, "a measurement failed", call_budget);
}

}  // namespace tallyscope::bench
