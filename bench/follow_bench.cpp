// The follower's cost: bench/follow_cost.sh runs `standin follow` on a private bus (every process
// it starts ended by its process id) and writes, with --figures, a figure a line, which these
// benchmarks keep for the table: idle beside a playing mpv, the follower's share of one core over
// each window of the measurement and its peak resident memory; under a flood of signals from the
// tests' own MPRIS player, the wall time of each `standin send` until it is answered and the peak
// memory. Each is skipped where the script cannot measure (its programs not installed).

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "built_files.h"
#include "figure_names.h"
#include "follow_benchmarks.h"
#include "paired_runs.h"
#include "standin_process.h"

namespace tallyscope::bench {

namespace {

// Seconds of measurement: fifteen windows of two seconds when idle.
constexpr int measured_seconds = 30;

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

using figures = std::map<std::string, std::vector<double>, std::less<>>;

// The script's figures, or nothing when it could not measure: it ends with 2 then, and with 1
// when a figure misses its limit, which the table shows.
std::optional<figures> follow_figures(const std::string& mode) {
    const std::string program = standin_program();
    if (program.empty() || !std::filesystem::exists(program) ||
        !std::filesystem::exists(follow_cost))
        return std::nullopt;
    const std::string command = quoted(follow_cost) + " --figures " + mode + quoted(program) + " " +
                                std::to_string(measured_seconds) + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return std::nullopt;
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    const int status = pclose(out);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return std::nullopt;
    figures read;
    std::istringstream lines(text);
    std::string word;
    for (double value = 0; lines >> word >> value;) read[word].push_back(value);
    return read;
}

void follow(benchmark::State& state, const std::string& mode, std::string_view each,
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
    benchmark::RegisterBenchmark(std::string(follow_idle_benchmark).c_str(), follow, "", "share",
                                 core_share_percent)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    if (*test_player)
        benchmark::RegisterBenchmark(std::string(follow_flood_benchmark).c_str(), follow,
                                     "--flood " + quoted(test_player) + " ", "send_s", send_seconds)
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    return true;
}();

}  // namespace

}  // namespace tallyscope::bench
