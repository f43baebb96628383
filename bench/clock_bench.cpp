// The two once-a-second paths: the clock's tick, called by the system through its timer
// procedure pointer, and the playback-time notification, called by the host through the play
// callback's interface. Each is set against a procedure or handler reached the same way that does
// only what it cannot do without: the tick adds its second to the session's seconds and the
// total's count through the one pointer a timer procedure can reach, the notification adds its
// second to a double in memory. Called back to back, each call's addition waits for the one
// before, and that latency is the floor.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "bench_host.h"
#include "call_batches.h"
#include "platform.h"
#include "play_callback_tallyscope.h"
#include "session_lifecycle.h"
#include "store.h"
#include "table_rows.h"

namespace tallyscope::bench {

namespace {

struct tick_counts {
    double seconds = 0;
    std::uint64_t count = 0;
};
tick_counts floor_counts;
tick_counts* floor_target = &floor_counts;

void CALLBACK adding_tick(HWND, UINT, UINT_PTR, DWORD) {
    if (!floor_target) return;
    floor_target->seconds += 1.0;
    ++floor_target->count;
}

class adding_play_callback final : public service_static<play_callback_static> {
  public:
    void on_playback_starting(std::uint32_t, bool) override {}
    void on_playback_new_track(metadb_handle*) override {}
    void on_playback_stop(std::uint32_t) override {}
    void on_playback_seek(double) override {}
    void on_playback_pause(bool) override {}
    void on_playback_edited(metadb_handle*) override {}
    void on_playback_dynamic_info(const file_info&) override {}
    void on_playback_dynamic_info_track(const file_info&) override {}
    void on_playback_time(double) override { seconds += 1.0; }
    void on_volume_change(float) override {}
    std::uint32_t get_flags() override { return flag_on_playback_all; }

    double seconds = 0;
};

// The pointer is laundered through DoNotOptimize at every call, so that the compiler can neither
// inline the procedure nor hoist anything out of the loop.
void call_timer_procedure(TIMERPROC procedure, std::size_t calls) {
    for (std::size_t i = 0; i < calls; ++i) {
        benchmark::DoNotOptimize(procedure);
        procedure(nullptr, 0, 0, 0);
    }
}

void call_playback_time(play_callback* callback, std::size_t calls) {
    for (std::size_t i = 0; i < calls; ++i) {
        benchmark::DoNotOptimize(callback);
        callback->on_playback_time(1.0);
    }
}

void tick(benchmark::State& state) {
    bench_host host;
    store tallies;
    start session(tallies, host.services);
    session.on_init();
    run_call_pairs(
        state, [](std::size_t calls) { call_timer_procedure(&adding_tick, calls); },
        [](std::size_t calls) { call_timer_procedure(&on_clock_tick, calls); }, target_of("tick"));
    benchmark::DoNotOptimize(tallies.cfg_total_seconds.get());
    benchmark::DoNotOptimize(floor_counts.count);
    session.on_quit();
}

void playback_time(benchmark::State& state) {
    bench_host host;
    store tallies;
    play_callback_tallyscope handler(tallies, host.services);
    adding_play_callback adding;
    run_call_pairs(
        state, [&adding](std::size_t calls) { call_playback_time(&adding, calls); },
        [&handler](std::size_t calls) { call_playback_time(&handler, calls); },
        target_of("playback_time"));
    benchmark::DoNotOptimize(tallies.cfg_playback_seconds.get());
    benchmark::DoNotOptimize(adding.seconds);
}

}  // namespace

BENCHMARK(tick)->Iterations(1);
BENCHMARK(playback_time)->Iterations(1);

}  // namespace tallyscope::bench
