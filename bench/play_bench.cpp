// What a user of the stand-in waits for: `standin play` reading a folder of audio files, run as
// the built program, against TagLib alone reading the same files in this process; refusing a
// large file that holds no audio; the same play over a folder fifty times larger, for its rate and
// memory; and the two ways TagLib can measure a stream, through the stand-in's audio library.

#include <benchmark/benchmark.h>
#include <fileref.h>
#include <tag.h>
#include <time.h>
#include <tpropertymap.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "audio_file.h"
#include "bench_settings.h"
#include "child_process.h"
#include "play_benchmarks.h"
#include "play_folders.h"
#include "standin_process.h"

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

// Both sides are timed by the processor time they use, user and system: the machine the benchmarks
// run on is shared, and wall time there also counts the time a process waits for a processor.
double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// `standin play` of the folder, with or without the listening history; each iteration one run on
// a fresh profile.
void play(benchmark::State& state, std::size_t count, bool history) {
    const std::string program = standin_program();
    if (program.empty() || !fs::exists(program)) {
        state.SkipWithError("no standin program (set TALLYSCOPE_STANDIN)");
        return;
    }
    auto* folders = folders_for(state);
    if (folders == nullptr) return;
    const auto& folder = folders->files(count);
    double peak = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto profile = folders->fresh_profile();
        std::vector<std::string> command{"play", folder.folder.string()};
        if (!history) command.insert(command.begin(), "--no-history");
        const auto run = run_child(standin_command(profile.string(), command));
        if (!run || run->exit_status != 0) {
            state.SkipWithError("standin play failed");
            return;
        }
        state.SetIterationTime(run->cpu_seconds);
        seconds += run->cpu_seconds;
        peak = std::max(peak, run->peak_resident_bytes);
    }
    state.counters[std::string(files_per_second)] =
        double(count) * double(state.iterations()) / seconds;
    state.counters[std::string(peak_resident_mb)] = peak / 1e6;
}

// TagLib reading every file's tags and audio properties, with the reading `play` uses; each file
// opened by name and its reader chosen by its extension, as TagLib does by itself.
void play_limit_taglib(benchmark::State& state, std::size_t count) {
    auto* folders = folders_for(state);
    if (folders == nullptr) return;
    const auto& files = folders->files(count).files;
    double seconds = 0;
    for (auto _ : state) {
        const double start = thread_cpu_seconds();
        for (const auto& file : files) {
            const TagLib::FileRef read(file.c_str(), true, TagLib::AudioProperties::Accurate);
            if (read.isNull() || read.audioProperties() == nullptr) {
                state.SkipWithError("TagLib cannot read a file of the folder");
                return;
            }
            const auto* properties = read.audioProperties();
            benchmark::DoNotOptimize(properties->lengthInMilliseconds() + properties->bitrate() +
                                     properties->sampleRate() + properties->channels());
            benchmark::DoNotOptimize(read.file()->properties().size());
        }
        state.SetIterationTime(thread_cpu_seconds() - start);
        seconds += thread_cpu_seconds() - start;
    }
    state.counters[std::string(files_per_second)] =
        double(count) * double(state.iterations()) / seconds;
}

void refuse_not_audio(benchmark::State& state) {
    auto* folders = folders_for(state);
    if (folders == nullptr) return;
    const auto file = folders->not_audio(std::uintmax_t(1) << 30);
    for (auto _ : state) {
        const auto read = audio::read_audio_file(file);
        if (read.ok()) {
            state.SkipWithError("a file of zeros was taken for audio");
            return;
        }
        benchmark::DoNotOptimize(read.error.data());
    }
}

void read_files(benchmark::State& state, audio::measure how) {
    auto* folders = folders_for(state);
    if (folders == nullptr) return;
    const auto& files = folders->files(play_file_count).files;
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
    for (auto _ : state) {
        for (const auto& file : files) {
            const auto read = audio::read_audio_file(file, how);
            if (!read.ok()) {
                state.SkipWithError(("cannot read " + file.string() + ": " + read.error).c_str());
                return;
            }
            benchmark::DoNotOptimize(read.fields.fields.size());
        }
    }
    state.counters[std::string(files_differing)] = differing;
}

const bool registered = [] {
    const auto whole_runs = [](benchmark::internal::Benchmark* run) {
        run->Iterations(1)->Apply(repeated)->Unit(benchmark::kMillisecond);
    };
    for (const auto count : {play_file_count, play_scale_file_count}) {
        whole_runs(benchmark::RegisterBenchmark(play_benchmark(count).c_str(), play, count, false)
                       ->UseManualTime());
    }
    whole_runs(benchmark::RegisterBenchmark(play_with_history_benchmark(play_file_count).c_str(),
                                            play, play_file_count, true)
                   ->UseManualTime());
    whole_runs(benchmark::RegisterBenchmark(play_limit_benchmark(play_file_count).c_str(),
                                            play_limit_taglib, play_file_count)
                   ->UseManualTime());
    benchmark::RegisterBenchmark(std::string(refuse_benchmark).c_str(), refuse_not_audio)
        ->Apply(repeated)
        ->Unit(benchmark::kMicrosecond);
    whole_runs(benchmark::RegisterBenchmark(std::string(exact_read_benchmark).c_str(), read_files,
                                            audio::measure::exact));
    whole_runs(benchmark::RegisterBenchmark(std::string(estimated_read_benchmark).c_str(),
                                            read_files, audio::measure::estimated));
    return true;
}();

}  // namespace

}  // namespace tallyscope::bench
