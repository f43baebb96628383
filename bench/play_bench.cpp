// What a user of the stand-in waits for: `standin play` reading a folder of audio files, the
// built program as users run it (the listening history written) and with --no-history, against
// a bare TagLib loop over the same files, also a program of its own; the same play over a folder
// fifty times larger, for its rate and memory; refusing a large file that holds no audio; and the
// two ways TagLib can measure a stream, through the stand-in's audio library. The programs are
// timed by the processor time they use, user and system, from wait4.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio_file.h"
#include "built_files.h"
#include "call_batches.h"
#include "child_process.h"
#include "cpu_clock.h"
#include "figure_names.h"
#include "paired_runs.h"
#include "play_benchmarks.h"
#include "play_folders.h"
#include "standin_process.h"
#include "table_rows.h"

namespace tallyscope::bench {

namespace {

namespace fs = std::filesystem;

// The folders, or nothing when they cannot be made (the benchmark then says why).
play_folders* folders_for(benchmark::State& state) {
    auto& folders = play_folders::get();
    if (!folders.problem().empty()) {
        state.SkipWithError(folders.problem().c_str());
        return nullptr;
    }
    return &folders;
}

bool have_programs(benchmark::State& state) {
    if (standin_program().empty() || !fs::exists(standin_program())) {
        state.SkipWithError("no standin program (set TALLYSCOPE_STANDIN)");
        return false;
    }
    if (!fs::exists(taglib_loop)) {
        state.SkipWithError("no TagLib loop program");
        return false;
    }
    return true;
}

// One `standin play` of the folder on a fresh profile, removed after it.
std::optional<child_run> play_once(play_folders& folders, const play_folder& folder, bool history) {
    const auto profile = folders.fresh_profile();
    std::vector<std::string> command{"play", folder.folder.string()};
    if (!history) command.insert(command.begin(), "--no-history");
    auto run = run_child(standin_command(profile.string(), command));
    std::error_code ignored;
    fs::remove_all(profile, ignored);
    if (!run || run->exit_status != 0) return std::nullopt;
    return run;
}

void play_against_taglib(benchmark::State& state, std::size_t count, bool history) {
    if (!have_programs(state)) return;
    auto* folders = folders_for(state);
    if (folders == nullptr) return;
    const auto& folder = folders->files(count);
    const std::vector<std::string> floor_command{taglib_loop, folder.folder.string()};
    const auto floor = [&] { return child_cpu_seconds(floor_command); };
    const auto path = [&]() -> std::optional<double> {
        const auto run = play_once(*folders, folder, history);
        if (!run) return std::nullopt;
        return run->cpu_seconds;
    };
    const std::string name =
        history ? play_benchmark(count) : play_without_history_benchmark(count);
    run_pairs(state, floor, path, target_of(name), "standin play or the TagLib loop failed");
}

// Files per processor second of the large folder against the small one's, and the large play's
// peak memory.
void play_at_scale(benchmark::State& state) {
    if (!have_programs(state)) return;
    auto* folders = folders_for(state);
    if (folders == nullptr) return;
    double peak = 0;
    const auto rate = [&](std::size_t count) -> std::optional<double> {
        const auto run = play_once(*folders, folders->files(count), true);
        if (!run || run->cpu_seconds <= 0) return std::nullopt;
        if (count == play_scale_file_count) peak = std::max(peak, run->peak_resident_bytes);
        return static_cast<double>(count) / run->cpu_seconds;
    };
    // A play of the large folder takes seconds: as many pairs as fit a minute and a half.
    constexpr pair_budget budget{.pairs = 15, .seconds = 90, .rounds = 2};
    if (!run_pairs(
            state, [&] { return rate(play_file_count); },
            [&] { return rate(play_scale_file_count); },
            target_of(play_benchmark(play_scale_file_count)), "standin play failed", budget))
        return;
    state.counters[std::string(peak_resident_mb)] = peak / 1e6;
}

void refuse_not_audio(benchmark::State& state) {
    auto* folders = folders_for(state);
    if (folders == nullptr) return;
    const auto file = folders->not_audio(std::uintmax_t(1) << 30);
    constexpr int batch = 20;
    const auto refusals = [&]() -> std::optional<double> {
        const double start = thread_cpu_seconds();
        for (int i = 0; i < batch; ++i) {
            const auto read = audio::read_audio_file(file);
            if (read.ok()) return std::nullopt;
            benchmark::DoNotOptimize(read.error.data());
        }
        return (thread_cpu_seconds() - start) / batch;
    };
    run_samples(state, cpu_seconds, refusals, target_of(std::string(refuse_benchmark), cpu_seconds),
                "a file of zeros was taken for audio");
}

// How many of the files the two readings give another length or bitrate.
double files_read_differently(const std::vector<fs::path>& files) {
    double differing = 0;
    for (const auto& file : files) {
        const auto exact = audio::read_audio_file(file, audio::measure::exact).fields.fields;
        const auto estimated =
            audio::read_audio_file(file, audio::measure::estimated).fields.fields;
        for (const auto* field : {"length_seconds", "bitrate"})
            if (exact.at(field) != estimated.at(field)) {
                ++differing;
                break;
            }
    }
    return differing;
}

void read_styles(benchmark::State& state) {
    auto* folders = folders_for(state);
    if (folders == nullptr) return;
    const auto& files = folders->files(play_file_count).files;
    bool failed = false;
    const auto reading = [&](audio::measure how) {
        return [&files, &failed, how](std::size_t calls) {
            for (std::size_t call = 0; call < calls; ++call)
                for (const auto& file : files) {
                    const auto read = audio::read_audio_file(file, how);
                    failed = failed || !read.ok();
                    benchmark::DoNotOptimize(read.fields.fields.size());
                }
        };
    };
    run_call_pairs(state, reading(audio::measure::estimated), reading(audio::measure::exact),
                   target_of(std::string(read_styles_benchmark)));
    if (failed) {
        state.SkipWithError("a file of the folder could not be read");
        return;
    }
    state.counters[std::string(files_differing)] = files_read_differently(files);
}

const bool registered = [] {
    const auto once = [](benchmark::internal::Benchmark* run) {
        run->Iterations(1)->Unit(benchmark::kMillisecond);
    };
    once(benchmark::RegisterBenchmark(play_benchmark(play_file_count).c_str(), play_against_taglib,
                                      play_file_count, true));
    once(benchmark::RegisterBenchmark(play_without_history_benchmark(play_file_count).c_str(),
                                      play_against_taglib, play_file_count, false));
    once(
        benchmark::RegisterBenchmark(play_benchmark(play_scale_file_count).c_str(), play_at_scale));
    once(benchmark::RegisterBenchmark(std::string(refuse_benchmark).c_str(), refuse_not_audio));
    once(benchmark::RegisterBenchmark(std::string(read_styles_benchmark).c_str(), read_styles));
    return true;
}();

}  // namespace

}  // namespace tallyscope::bench
