// Virtual time in the stand-in host: the built `standin` program runs a script that starts a
// session, plays a track longer than a year and waits a day, a month or a year. The same script
// without the wait measures start and quit, which the host seconds per wall second of a span leave
// out. Whether the cost grows linearly is read from the differences between spans, where start
// and quit cancel out, so that their noise does not decide it. The program is not pinned to a
// core: it runs on one thread, which its CPU seconds (close to its wall seconds) show, and pinning
// it to a core that other work keeps busy would measure that work.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "standin_benchmarks.h"
#include "standin_process.h"

namespace tallyscope::bench {

namespace {

namespace fs = std::filesystem;

constexpr int span_repetitions = 5;

void write_script(const fs::path& file, std::uint64_t seconds) {
    std::ofstream out(file);
    out << "track long length_seconds=40000000 codec=FLAC encoding=lossless samplerate=44100 "
           "__bitspersample=16 __channels=2 bitrate=1411\n"
           "start\n"
           "play long\n";
    if (seconds) out << "wait " << seconds << '\n';
    out << "quit\n";
}

class standin_runner {
  public:
    standin_runner() {
        folder_ = fs::temp_directory_path() /
                  ("tallyscope-bench-" +
                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(folder_ / "profile");
    }
    standin_runner(const standin_runner&) = delete;
    standin_runner& operator=(const standin_runner&) = delete;
    ~standin_runner() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Nothing when the program fails.
    std::optional<timed_run> run(std::uint64_t seconds) {
        const fs::path script = folder_ / ("wait-" + std::to_string(seconds) + ".session");
        write_script(script, seconds);
        return run_timed(standin_command() + " --profile " +
                         shell_quoted((folder_ / "profile").string()) + " run " +
                         shell_quoted(script.string()) + " >/dev/null 2>&1");
    }

  private:
    fs::path folder_;
};

constexpr std::size_t span_count = standin_spans.size();

struct run_totals {
    double idle_wall = 0;
    std::array<double, span_count> span_wall{};
    double longest_cpu = 0;
};

bool run_every_span(standin_runner& runner, run_totals& totals) {
    const auto idle = runner.run(0);
    if (!idle) return false;
    totals.idle_wall += idle->wall_seconds;
    for (std::size_t i = 0; i < span_count; ++i) {
        const auto span = runner.run(standin_spans[i].seconds);
        if (!span) return false;
        totals.span_wall[i] += span->wall_seconds;
        if (i + 1 == span_count) totals.longest_cpu += span->cpu_seconds;
    }
    return true;
}

void virtual_time(benchmark::State& state) {
    const std::string program = standin_program();
    if (program.empty() || !fs::exists(program)) {
        state.SkipWithError("no standin program (set TALLYSCOPE_STANDIN)");
        return;
    }
    standin_runner runner;
    run_totals totals;
    for (auto _ : state) {
        const double longest_before = totals.span_wall.back();
        if (!run_every_span(runner, totals)) {
            state.SkipWithError("the standin session failed");
            return;
        }
        state.SetIterationTime(totals.span_wall.back() - longest_before);
    }
    const auto runs = static_cast<double>(state.iterations());
    const auto seconds = [](std::size_t i) {
        return static_cast<double>(standin_spans[i].seconds);
    };
    for (std::size_t i = 0; i < span_count; ++i) {
        state.counters[span_rate_counter(standin_spans[i])] =
            seconds(i) * runs / (totals.span_wall[i] - totals.idle_wall);
        if (i > 0)
            state.counters[marginal_rate_counter(standin_spans[i - 1], standin_spans[i])] =
                (seconds(i) - seconds(i - 1)) * runs /
                (totals.span_wall[i] - totals.span_wall[i - 1]);
    }
    state.counters[std::string(longest_span_wall_seconds)] = totals.span_wall.back() / runs;
    state.counters[std::string(longest_span_cpu_seconds)] = totals.longest_cpu / runs;
    state.counters["start_and_quit_s"] = totals.idle_wall / runs;
}

const bool registered = [] {
    benchmark::RegisterBenchmark(std::string(standin_benchmark).c_str(), virtual_time)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(span_repetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

}  // namespace tallyscope::bench
