// Virtual time in the stand-in host. A session of the host runs in this process, with the module
// loaded from its file as the program loads it and a track longer than a year playing; the
// processor time of the wait alone (a day, a month or a year of host seconds) is measured, start
// and quit outside it, so that no figure is the difference of two runs. Against it: the module's
// own work for the same seconds (a tick and a playback-time notification each, called in the
// loaded module file where the system and the host call them), and a day's cost per second for
// a year's, to show that the cost grows linearly. Beside it, the processor time of the whole
// `standin run` of a year, the program as users run it.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "child_process.h"
#include "cpu_clock.h"
#include "figure_names.h"
#include "host_output.h"
#include "host_session.h"
#include "lone_timer_run.h"
#include "paired_runs.h"
#include "play_callback.h"
#include "scratch_folder.h"
#include "standin_benchmarks.h"
#include "standin_process.h"
#include "table_rows.h"

namespace tallyscope::bench {

namespace {

namespace fs = std::filesystem;

// A lossless track longer than a year.
const standin::field_map long_track{
    {"length_seconds", "40000000"},
    {"codec", "FLAC"},
    {"encoding", "lossless"},
    {"samplerate", "44100"},
    {"__bitspersample", "16"},
    {"__channels", "2"},
    {"bitrate", "1411"},
};

class quiet_output final : public standin::host_output {
  public:
    void console_line(std::string_view) override {}
    void message(std::string_view) override {}
};

const fs::path& scratch() {
    static const scratch_folder folder("standin");
    return folder.path();
}

// A session of the host with the long track playing; it leaves the profile as it found it.
class playing_session {
  public:
    playing_session() : host_(options(), output_) {
        standin::track& track = host_.define_track("long", long_track);
        try {
            host_.start();
        } catch (const standin::start_error&) {
            return;
        }
        host_.playback().play(track, play_callback::track_command_play);
        ok_ = host_.running() && host_.module_faults() == 0;
    }
    playing_session(const playing_session&) = delete;
    playing_session& operator=(const playing_session&) = delete;
    ~playing_session() {
        if (host_.running()) host_.quit();
    }

    // This thread's processor seconds of `seconds` host seconds passing; nothing when the session
    // could not start.
    std::optional<double> wait(std::uint64_t seconds) {
        if (!ok_) return std::nullopt;
        const double start = thread_cpu_seconds();
        host_.let_seconds_pass(seconds);
        return thread_cpu_seconds() - start;
    }

    // This thread's processor seconds of the module's own work for `seconds` seconds, through
    // the code that the host reaches in the module file it loaded: the procedure of the module's
    // one-second timer and its playback-time callback, called one after the other for each
    // second, the position moving on as the host's does; nothing of the host in between, and
    // host time left where it is. Nothing when the session could not start, or has not the one
    // timer and the one callback that a year's wait passes its seconds to.
    std::optional<double> module_work(std::uint64_t seconds) {
        if (!ok_) return std::nullopt;
        const platform_control::lone_timer_run timer = platform_control::lone_timer_ahead(1);
        const auto told = host_.notifications().time_callbacks();
        if (timer.seconds == 0 || told.size() != 1) return std::nullopt;
        TIMERPROC tick = timer.procedure;
        const UINT_PTR id = timer.id;
        play_callback_static* notified = told.front();
        double position = 0;
        const double start = thread_cpu_seconds();
        for (std::uint64_t second = 1; second <= seconds; ++second) {
            benchmark::DoNotOptimize(tick);
            tick(nullptr, WM_TIMER, id, static_cast<DWORD>(second * 1000));
            benchmark::DoNotOptimize(notified);
            notified->on_playback_time(position += 1);
        }
        return thread_cpu_seconds() - start;
    }

  private:
    static standin::host_options options() {
        standin::host_options made;
        made.module_file = standin_module();
        made.profile_folder = scratch() / "profile";
        made.profile_path = made.profile_folder.string();
        made.version_text = "1.2";
        made.keep_listening_history = false;
        made.save_store = false;
        return made;
    }

    quiet_output output_;
    standin::host_session host_;
    bool ok_ = false;
};

// Host seconds per processor second of a session's wait.
std::optional<double> span_rate(const standin_span& span) {
    playing_session session;
    const auto cpu = session.wait(span.seconds);
    if (!cpu || *cpu <= 0) return std::nullopt;
    return static_cast<double>(span.seconds) / *cpu;
}

const standin_span& year = standin_spans.back();

bool have_module(benchmark::State& state) {
    if (!standin_module().empty() && fs::exists(standin_module())) return true;
    state.SkipWithError("no module file (set TALLYSCOPE_MODULE)");
    return false;
}

void span(benchmark::State& state, const standin_span& measured) {
    if (!have_module(state)) return;
    const std::string name = standin_span_benchmark(measured);
    run_samples(
        state, host_seconds_per_cpu_second, [&] { return span_rate(measured); },
        target_of(name, host_seconds_per_cpu_second), "the session failed");
}

void growth(benchmark::State& state) {
    if (!have_module(state)) return;
    run_pairs(
        state, [] { return span_rate(standin_spans.front()); }, [] { return span_rate(year); },
        target_of(standin_growth_benchmark), "the session failed");
}

// Processor seconds per host second: the module's own work against the host's whole.
void year_seconds(benchmark::State& state) {
    if (!have_module(state)) return;
    const auto seconds = static_cast<double>(year.seconds);
    const auto module_work = [&]() -> std::optional<double> {
        playing_session session;
        const auto cpu = session.module_work(year.seconds);
        if (!cpu) return std::nullopt;
        return *cpu / seconds;
    };
    const auto host_work = [&]() -> std::optional<double> {
        playing_session session;
        const auto cpu = session.wait(year.seconds);
        if (!cpu) return std::nullopt;
        return *cpu / seconds;
    };
    run_pairs(state, module_work, host_work, target_of(standin_year_seconds_benchmark),
              "the session failed");
}

void year_run(benchmark::State& state) {
    if (standin_program().empty() || !fs::exists(standin_program())) {
        state.SkipWithError("no standin program (set TALLYSCOPE_STANDIN)");
        return;
    }
    const fs::path script = scratch() / "year.script";
    {
        std::ofstream out(script);
        out << "track long";
        for (const auto& [name, value] : long_track) out << ' ' << name << '=' << value;
        out << "\nstart\nplay long\nwait " << year.seconds << "\nquit\n";
    }
    const auto command = standin_command((scratch() / "run-profile").string(), {"run", script});
    run_samples(
        state, cpu_seconds, [&] { return child_cpu_seconds(command); },
        target_of(standin_year_run_benchmark, cpu_seconds), "standin run failed");
}

const bool registered = [] {
    for (const standin_span& measured : standin_spans)
        benchmark::RegisterBenchmark(standin_span_benchmark(measured).c_str(), span, measured)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    for (const auto& [name, function] : {std::pair{standin_growth_benchmark, &growth},
                                         std::pair{standin_year_seconds_benchmark, &year_seconds},
                                         std::pair{standin_year_run_benchmark, &year_run}})
        benchmark::RegisterBenchmark(std::string(name).c_str(), function)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

}  // namespace tallyscope::bench
