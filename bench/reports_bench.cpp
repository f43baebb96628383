// Each of the nine reports, written to a console that only counts bytes, with every counter at
// 4294967295 against the same report with every counter at 0: the time of a report must not grow
// with the values it prints (beyond the longer numbers, and the codec lines that only non-zero
// counters get).

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "bench_host.h"
#include "call_batches.h"
#include "every_counter.h"
#include "report_benchmarks.h"
#include "report_index.h"
#include "store.h"
#include "table_rows.h"

namespace tallyscope::bench {

namespace {

struct report_writer {
    explicit report_writer(std::uint32_t counter_value) {
        set_every_counter(tallies, counter_value);
    }

    void write(std::uint32_t index, std::size_t calls) {
        for (std::size_t i = 0; i < calls; ++i) {
            write_report(index, tallies, host.services);
            // The fake playback control keeps a list of the questions it was asked.
            host.fake.playback.queries.clear();
        }
    }

    bench_host host;
    store tallies;
};

void report_at_both(benchmark::State& state, std::uint32_t index) {
    report_writer at_zero(0);
    report_writer at_most(std::numeric_limits<std::uint32_t>::max());
    run_call_pairs(
        state, [&](std::size_t calls) { at_zero.write(index, calls); },
        [&](std::size_t calls) { at_most.write(index, calls); },
        target_of(report_benchmark_name(index)));
}

const bool registered = [] {
    for (std::uint32_t index = 0; index < report_count; ++index)
        benchmark::RegisterBenchmark(report_benchmark_name(index).c_str(), report_at_both, index)
            ->Iterations(1);
    return true;
}();

}  // namespace

std::string report_benchmark_name(std::uint32_t index) {
    std::string name = "report/";
    for (const char c : report_table[index].menu_name)
        name += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace tallyscope::bench
