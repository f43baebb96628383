// The follower's cost: bench/follow_cost.sh runs `standin follow` on a private bus (every process
// it starts ended by its process id) and writes, with --figures, a figure a line, which these
// benchmarks keep for the table: idle beside a playing mpv, the follower's share of one core over
// each window of the measurement and its peak resident memory; under a flood of signals from the
// tests' own MPRIS player, the wall time of each `standin send` until it is answered and the peak
// memory. Each is skipped where the script cannot measure (its programs not installed).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "built_files.h"
#include "child_process.h"
#include "figure_names.h"
#include "follow_benchmarks.h"
#include "paired_runs.h"
#include "standin_process.h"

namespace tallyscope::bench {

namespace {

// Seconds of measurement: fifteen windows of two seconds when idle.
constexpr int measured_seconds = 30;

using figures = std::map<std::string, std::vector<double>, std::less<>>;

// The script's figures, or nothing when it could not measure: it ends with 2 then, and with 1
// when a figure misses its limit, which the table shows. It runs in a process group of its own,
// so that a run ended before its time (Ctrl-C, SIGTERM) ends it and, through its trap, all it
// started.
std::optional<figures> follow_figures(const std::vector<std::string>& mode) {
    const std::string program = standin_program();
    if (program.empty() || !std::filesystem::exists(program) ||
        !std::filesystem::exists(follow_cost))
        return std::nullopt;
    std::vector<std::string> command = {follow_cost, "--figures"};
    command.insert(command.end(), mode.begin(), mode.end());
    command.insert(command.end(), {program, std::to_string(measured_seconds)});
    const auto run = read_child(command);
    if (!run || run->exit_status < 0 || run->exit_status > 1) return std::nullopt;
    figures read;
    std::istringstream lines(run->output);
    std::string word;
    for (double value = 0; lines >> word >> value;) read[word].push_back(value);
    return read;
}

void follow(benchmark::State& state, const std::vector<std::string>& mode, std::string_view each,
            std::string_view figure) {
    for (auto _ : state) {
        const auto read = follow_figures(mode);
        const auto samples = read ? read->find(each) : figures::const_iterator{};
        const auto peak = read ? read->find("peak_mb") : figures::const_iterator{};
        if (!read || samples == read->end() || peak == read->end()) {
            state.SkipWithError("follow_cost.sh could not measure (is everything it needs here?)");
            return;
        }
        record_spread(state, figure, spread_of(samples->second));
        state.counters[std::string(figure) + std::string(most_suffix)] =
            *std::max_element(samples->second.begin(), samples->second.end());
        state.counters[std::string(peak_resident_mb)] = peak->second.front();
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark(std::string(follow_idle_benchmark).c_str(), follow,
                                 std::vector<std::string>{}, "share", core_share_percent)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    if (*test_player)
        benchmark::RegisterBenchmark(std::string(follow_flood_benchmark).c_str(), follow,
                                     std::vector<std::string>{"--flood", test_player}, "send_s",
                                     send_seconds)
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    return true;
}();

}  // namespace

}  // namespace tallyscope::bench
