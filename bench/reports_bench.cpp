// Each of the nine reports, written to a console that only counts bytes, with every counter at 0
// and at 4294967295: the time of a report must not grow with the values it prints.

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "bench_host.h"
#include "bench_settings.h"
#include "every_counter.h"
#include "report_benchmarks.h"
#include "report_index.h"
#include "store.h"

namespace tallyscope::bench {

namespace {

void write_one_report(benchmark::State& state, std::uint32_t index, std::uint32_t counter_value) {
    bench_host host;
    store tallies;
    set_every_counter(tallies, counter_value);
    for (auto _ : state) {
        write_report(index, tallies, host.services);
        // The fake playback control keeps a list of the questions it was asked.
        host.fake.playback.queries.clear();
    }
    state.counters[std::string(console_bytes)] = benchmark::Counter(
        static_cast<double>(host.console.bytes), benchmark::Counter::kAvgIterations);
}

const bool registered = [] {
    for (std::uint32_t index = 0; index < report_count; ++index)
        for (const std::uint32_t value : report_counter_values)
            benchmark::RegisterBenchmark(report_benchmark_name(index, value).c_str(),
                                         write_one_report, index, value)
                ->Apply(repeated);
    return true;
}();

}  // namespace

std::string report_benchmark_name(std::uint32_t index, std::uint32_t counter_value) {
    std::string name = "report/";
    for (const char c : report_table[index].menu_name)
        name += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name + "/at_" + std::to_string(counter_value);
}

}  // namespace tallyscope::bench
