// Runs every benchmark, shows Google Benchmark's own report (console, or JSON with
// --benchmark_format=json), then prints the ratio table: on standard output after the console
// report, on standard error beside JSON so that standard output stays one JSON document. The
// exit status is 1 when a line of the table missed its target.

#include <benchmark/benchmark.h>

#include <iostream>
#include <string_view>

#include "collecting_reporter.h"
#include "interruption.h"
#include "ratio_table.h"

namespace {

bool asks_for_json(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--benchmark_format=json") return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    tallyscope::bench::watch_over_the_run();
    const bool json = asks_for_json(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    tallyscope::bench::collecting_reporter reporter(json);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool passed =
        tallyscope::bench::print_ratio_table(json ? std::cerr : std::cout, reporter.results());
    benchmark::Shutdown();
    return passed ? 0 : 1;
}
