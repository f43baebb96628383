// The follower's cost: bench/follow_cost.sh runs `standin follow` beside mpv playing on a private
// bus (every process it starts ended by its process id) and writes, with --figures, the
// follower's share of one core over each window of its measurement and its peak resident memory,
// which this benchmark keeps for the table. It is skipped where the script's programs are not
// installed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "figure_names.h"
#include "follow_benchmarks.h"
#include "paired_runs.h"
#include "standin_process.h"

namespace tallyscope::bench {

namespace {

#if defined(TALLYSCOPE_FOLLOW_COST)
constexpr const char* follow_cost = TALLYSCOPE_FOLLOW_COST;
#else
constexpr const char* follow_cost = "";
#endif

// Seconds of measurement: fifteen windows of two seconds.
constexpr int measured_seconds = 30;

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void idle(benchmark::State& state) {
    const std::string program = standin_program();
    if (program.empty() || !std::filesystem::exists(program) ||
        !std::filesystem::exists(follow_cost)) {
        state.SkipWithError("no standin program or no follow_cost.sh");
        return;
    }
    const std::string command = quoted(follow_cost) + " --figures " + quoted(program) + " " +
                                std::to_string(measured_seconds) + " 2>/dev/null";
    for (auto _ : state) {
        FILE* out = popen(command.c_str(), "r");
        if (out == nullptr) {
            state.SkipWithError("follow_cost.sh could not be started");
            return;
        }
        std::string text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
        const int status = pclose(out);
        std::vector<double> shares;
        double peak = -1;
        std::istringstream lines(text);
        for (std::string word; lines >> word;) {
            double value = 0;
            lines >> value;
            if (word == "share") shares.push_back(value);
            if (word == "peak_mb") peak = value;
        }
        // The script ends with 2 when its programs are missing, 1 when a figure misses its limit.
        if (status == -1 || WEXITSTATUS(status) > 1 || shares.empty() || peak < 0) {
            state.SkipWithError("follow_cost.sh could not measure (mpv, mpv-mpris, dbus-daemon?)");
            return;
        }
        record_spread(state, core_share_percent, spread_of(shares));
        state.counters[std::string(peak_resident_mb)] = peak;
    }
}

}  // namespace

BENCHMARK(idle)->Name(std::string(follow_idle_benchmark))->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace tallyscope::bench
