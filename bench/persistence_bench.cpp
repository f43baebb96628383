// The stored configuration: the time of a restore against a plain copy of the same bytes,
// for the stream a real store saves and for a large stream of records of unknown variables; and
// the heap allocations of a save once the first save has sized the scratch buffer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "allocation_count.h"
#include "bench_streams.h"
#include "call_batches.h"
#include "catalogue.h"
#include "cfg_var.h"
#include "persistence.h"
#include "store.h"
#include "table_rows.h"

namespace tallyscope::bench {

namespace {

using byte_stream = std::vector<std::uint8_t>;

constexpr std::size_t large_stream_size = 64u << 20;
constexpr std::size_t unknown_record_size = 4u << 10;
constexpr std::size_t record_header_size = 20;

// Figures of a store that has been in use for a few years: every counter distinct and nonzero,
// a history of several host versions, the monitor on.
void fill_as_in_use(store& tallies) {
    std::uint32_t next = 1000;
    for_each_var(tallies.lists, [&next](auto& var) {
        using type = std::remove_cvref_t<decltype(var)>;
        if constexpr (std::is_same_v<type, cfg_uint>) var = next += 7919;
        if constexpr (std::is_same_v<type, cfg_bool>) var = true;
    });
    tallies.cfg_version_history = "1.1.11, 1.1.13, 1.2, 1.2.1, 1.2.3, 1.3";
    tallies.cfg_last_version = "1.3";
}

const byte_stream& real_store_stream() {
    static const byte_stream stream = [] {
        store tallies;
        fill_as_in_use(tallies);
        vector_writer out(1u << 16);
        abort_callback_dummy abort;
        config_io(tallies).save(out, abort);
        return out.content();
    }();
    return stream;
}

bool is_catalogued(const GUID& guid) {
    return std::any_of(catalogue.begin(), catalogue.end(),
                       [&guid](const catalogue_row& row) { return row.guid == guid; });
}

// 4 KiB records, header included, under pseudo-random GUIDs that no variable has.
const byte_stream& unknown_records_stream() {
    static const byte_stream stream = [] {
        byte_stream bytes(large_stream_size);
        std::uint64_t state = 0x9E3779B97F4A7C15u;
        const auto next = [&state] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return state;
        };
        for (std::size_t at = 0; at < bytes.size(); at += unknown_record_size) {
            guid_bytes guid{};
            do {
                for (std::size_t i = 0; i < guid_size; i += 8) {
                    const std::uint64_t fill = next();
                    std::memcpy(guid.data() + i, &fill, sizeof fill);
                }
            } while (is_catalogued(decode_guid(guid)));
            std::copy(guid.begin(), guid.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
            const auto size = static_cast<std::uint32_t>(unknown_record_size - record_header_size);
            for (std::size_t i = 0; i < 4; ++i)
                bytes[at + guid_size + i] = static_cast<std::uint8_t>(size >> (8 * i));
            for (std::size_t i = at + record_header_size; i < at + unknown_record_size; i += 8) {
                const std::uint64_t fill = next();
                std::memcpy(bytes.data() + i, &fill, sizeof fill);
            }
        }
        return bytes;
    }();
    return stream;
}

// Restores of `stream` against copies of it, each side a batch of whole streams.
void restore_against_copy(benchmark::State& state, const byte_stream& stream,
                          const char* benchmark) {
    store tallies;
    config_io io(tallies);
    abort_callback_dummy abort;
    byte_stream target(stream.size());
    const auto copies = [&](std::size_t calls) {
        for (std::size_t i = 0; i < calls; ++i) {
            std::memcpy(target.data(), stream.data(), stream.size());
            benchmark::ClobberMemory();
        }
    };
    const auto restores = [&](std::size_t calls) {
        for (std::size_t i = 0; i < calls; ++i) {
            span_reader reader(stream);
            io.restore(reader, abort);
        }
    };
    run_call_pairs(state, copies, restores, target_of(benchmark));
    benchmark::DoNotOptimize(tallies.cfg_new_track.get());
    benchmark::DoNotOptimize(target.data());
}

void restore_real_store(benchmark::State& state) {
    restore_against_copy(state, real_store_stream(), "restore_real_store");
}
void restore_unknown_64mib(benchmark::State& state) {
    restore_against_copy(state, unknown_records_stream(), "restore_unknown_64mib");
}

void save(benchmark::State& state) {
    store tallies;
    fill_as_in_use(tallies);
    config_io io(tallies);
    abort_callback_dummy abort;
    vector_writer out(1u << 16);
    const std::size_t before_first = allocations_so_far();
    io.save(out, abort);
    const std::size_t before = allocations_so_far();
    for (auto _ : state) {
        out.clear();
        io.save(out, abort);
    }
    const std::size_t after = allocations_so_far();
    state.counters["allocations_first_save"] = static_cast<double>(before - before_first);
    state.counters["allocations_per_save"] =
        benchmark::Counter(static_cast<double>(after - before), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(restore_real_store)->Iterations(1);
BENCHMARK(restore_unknown_64mib)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(save);

}  // namespace tallyscope::bench
