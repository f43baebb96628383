// A track that starts, as the host delivers it through the play callback, with the stand-in's
// compiler and track doing the title formatting. Its limit is the work the handler cannot avoid:
// the eleven compilations and eleven formatting calls against the same host objects, with the
// compiled scripts released afterwards, since nothing may be cached.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include "bench_host.h"
#include "call_batches.h"
#include "metadb.h"
#include "play_callback_tallyscope.h"
#include "store.h"
#include "table_rows.h"
#include "title_format.h"
#include "track.h"
#include "track_fields.h"

namespace tallyscope::bench {

namespace {

// A lossless CD rip, so that every tally of the handler has something to count.
const standin::field_map cd_rip_fields{
    {"rating", "4"},          {"play_count", "12"},      {"date", "1997-05-12"},
    {"bitrate", "1411"},      {"filesize", "43253760"},  {"length_seconds", "245"},
    {"samplerate", "44100"},  {"__bitspersample", "16"}, {"__channels", "2"},
    {"encoding", "lossless"}, {"codec", "FLAC"},
};

struct stand_in_track {
    stand_in_track() { track.set_fields(cd_rip_fields); }

    standin::titleformat_compiler_host compiler;
    standin::track track{"cd rip"};
};

void new_track(benchmark::State& state) {
    bench_host host;
    stand_in_track stand_in;
    host.fake.remove_all(titleformat_compiler::class_guid);
    host.fake.add(stand_in.compiler);
    store tallies;
    play_callback_tallyscope handler(tallies, host.services);
    titleformat_compiler* compiler = &stand_in.compiler;
    metadb_handle* track = &stand_in.track;
    const auto host_calls = [compiler, track](std::size_t calls) {
        constexpr std::size_t count = track_field_scripts.size();
        for (std::size_t call = 0; call < calls; ++call) {
            benchmark::DoNotOptimize(compiler);
            benchmark::DoNotOptimize(track);
            std::array<titleformat_object_ptr, count> scripts;
            std::array<string8, count> texts;
            for (std::size_t i = 0; i < count; ++i)
                compiler->compile(scripts[i], track_field_scripts[i]);
            for (std::size_t i = 0; i < count; ++i)
                track->format_title(nullptr, texts[i], scripts[i], nullptr);
            benchmark::DoNotOptimize(texts);
        }
    };
    play_callback* callback = &handler;
    const auto new_tracks = [callback, track](std::size_t calls) {
        for (std::size_t call = 0; call < calls; ++call) {
            benchmark::DoNotOptimize(callback);
            callback->on_playback_new_track(track);
        }
    };
    run_call_pairs(state, host_calls, new_tracks, target_of("new_track"));
    benchmark::DoNotOptimize(tallies.cfg_sum_compression.get());
}

}  // namespace

BENCHMARK(new_track)->Iterations(1);

}  // namespace tallyscope::bench
