// The listening history's costs, with the built `standin` program:
// - `standin play` of 2,000 short WAV files on a profile that has a history, against the same
//   play with --no-history on another, run one after the other in each repetition;
// - each query of `standin history` over a history of a million rows, which the benchmark makes
//   itself in one transaction (plays of 5,000 tracks by 500 artists on 1,000 albums over three
//   years);
// - the page of `standin history --html` for that history, and its size.
// `standin history` runs on one thread; its CPU seconds are shown beside its wall seconds.

#include <benchmark/benchmark.h>

#if defined(TALLYSCOPE_HAVE_SQLITE)

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "history_benchmarks.h"
#include "history_database.h"
#include "standin_process.h"

namespace tallyscope::bench {

namespace {

namespace fs = std::filesystem;

constexpr int repetitions = 5;

// A folder for the run's files, removed when the program ends.
class bench_files {
  public:
    bench_files()
        : folder_(fs::temp_directory_path() /
                  ("tallyscope-history-bench-" +
                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
        fs::create_directories(folder_);
    }
    bench_files(const bench_files&) = delete;
    bench_files& operator=(const bench_files&) = delete;
    ~bench_files() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    const fs::path& folder() const noexcept { return folder_; }

  private:
    fs::path folder_;
};

const fs::path& bench_folder() {
    static const bench_files files;
    return files.folder();
}

// A second of silence, 8 kHz, mono, 8 bits: as little to read as an audio file can be, so that
// the journal's share of the play shows at its largest.
void write_wav(const fs::path& file) {
    constexpr std::uint32_t rate = 8000;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + rate);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    out << "data";
    u32(rate);
    out << std::string(rate, '\x80');
}

std::string play_command(const fs::path& profile, const fs::path& music, bool journal) {
    return standin_command() + " --profile " + shell_quoted(profile.string()) +
           (journal ? "" : " --no-history") + " play " + shell_quoted(music.string()) +
           " >/dev/null 2>&1";
}

void play_journal(benchmark::State& state) {
    if (standin_program().empty() || !fs::exists(standin_program())) {
        state.SkipWithError("no standin program (set TALLYSCOPE_STANDIN)");
        return;
    }
    const fs::path music = bench_folder() / "music";
    const fs::path with = bench_folder() / "with-history", without = bench_folder() / "without";
    if (!fs::exists(music)) {
        fs::create_directories(music);
        for (int i = 0; i < journal_files; ++i)
            write_wav(music / ("track-" + std::to_string(10000 + i) + ".wav"));
        // Each profile has played once before, so that neither run makes its files.
        for (const auto& [profile, journal] : {std::pair{with, true}, std::pair{without, false}})
            if (!run_timed(play_command(profile, music, journal))) {
                state.SkipWithError("standin play failed");
                return;
            }
    }
    double with_seconds = 0, without_seconds = 0;
    for (auto _ : state) {
        const auto journalled = run_timed(play_command(with, music, true));
        const auto bare = run_timed(play_command(without, music, false));
        if (!journalled || !bare) {
            state.SkipWithError("standin play failed");
            return;
        }
        with_seconds += journalled->wall_seconds;
        without_seconds += bare->wall_seconds;
        state.SetIterationTime(journalled->wall_seconds);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters[std::string(with_journal_seconds)] = with_seconds / runs;
    state.counters[std::string(without_journal_seconds)] = without_seconds / runs;
}

// Runs `sql` with `bind` binding its parameters, once per call; false when it fails.
class bench_statement {
  public:
    bench_statement(sqlite3* database, const char* sql) {
        sqlite3_prepare_v2(database, sql, -1, &statement_, nullptr);
    }
    bench_statement(const bench_statement&) = delete;
    bench_statement& operator=(const bench_statement&) = delete;
    ~bench_statement() { sqlite3_finalize(statement_); }
    sqlite3_stmt* get() const noexcept { return statement_; }
    bool run() {
        const bool done = statement_ && sqlite3_step(statement_) == SQLITE_DONE;
        sqlite3_reset(statement_);
        return done;
    }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

constexpr int bench_tracks = 5000;

// A profile whose history holds history_rows plays of bench_tracks tracks, made once in one
// transaction; empty when it cannot be made.
fs::path million_profile() {
    static const fs::path profile = []() -> fs::path {
        const fs::path made = bench_folder() / "million";
        standin::history_database database(made);
        database.open_for_writing();
        sqlite3* handle = database.handle();
        sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
        bench_statement track(
            handle,
            "INSERT INTO tracks (id, track, title, artist, album, codec, bitrate, "
            "sample_rate, channels, bits_per_sample, length_seconds) VALUES (?1, "
            "?2, ?3, ?4, ?5, ?6, ?7, ?8, 2, ?9, ?10)");
        constexpr std::array<const char*, 6> codecs = {"FLAC", "MP3", "Vorbis",
                                                       "Opus", "AAC", "WavPack"};
        constexpr std::array<int, 4> rates = {44100, 48000, 96000, 192000};
        for (int t = 0; t < bench_tracks; ++t) {
            const std::string path = "/music/artist-" + std::to_string(t % 500) + "/album-" +
                                     std::to_string(t % 1000) + "/track-" + std::to_string(t) +
                                     ".flac";
            const std::string title = "Track " + std::to_string(t);
            const std::string artist = "Artist " + std::to_string(t % 500);
            const std::string album = "Album " + std::to_string(t % 1000);
            sqlite3_stmt* s = track.get();
            sqlite3_bind_int(s, 1, t + 1);
            sqlite3_bind_text(s, 2, path.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 3, title.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 4, artist.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 5, album.c_str(), -1, SQLITE_TRANSIENT);
            const auto u = static_cast<std::size_t>(t);
            sqlite3_bind_text(s, 6, codecs[u % codecs.size()], -1, SQLITE_STATIC);
            sqlite3_bind_int(s, 7, 128 + t % 1300);
            sqlite3_bind_int(s, 8, rates[u % rates.size()]);
            if (t % 3) {
                sqlite3_bind_int(s, 9, t % 3 == 1 ? 16 : 24);
            } else {
                sqlite3_bind_null(s, 9);
            }
            sqlite3_bind_double(s, 10, 120 + t % 300);
            if (!track.run()) return {};
        }
        bench_statement play(handle,
                             "INSERT INTO plays (started_utc, played_seconds, counted, "
                             "stop_reason, start_command, track_id, program_command) VALUES (?1, "
                             "?2, ?3, 'eof', 'default', ?4, 'play')");
        std::mt19937_64 random(1);
        std::int64_t time = 1735689600;  // 2025-01-01T00:00:00Z
        const std::int64_t step = 3 * 365 * 86400 / history_rows;
        for (std::int64_t i = 0; i < history_rows; ++i) {
            const auto t = static_cast<int>(random() % static_cast<unsigned>(bench_tracks));
            const int length = 120 + t % 300;
            const auto played =
                static_cast<int>(random() % 2 ? static_cast<std::uint64_t>(length)
                                              : random() % static_cast<std::uint64_t>(length));
            time += step;
            sqlite3_stmt* s = play.get();
            sqlite3_bind_int64(s, 1, time);
            sqlite3_bind_double(s, 2, played);
            sqlite3_bind_int(s, 3, played * 2 >= length ? 1 : 0);
            sqlite3_bind_int(s, 4, t + 1);
            if (!play.run()) return {};
        }
        if (sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return {};
        return made;
    }();
    return profile;
}

std::string history_command(const std::string& words, const std::string& output) {
    return standin_command() + " --profile " + shell_quoted(million_profile().string()) +
           " history " + words + " >" + output + " 2>/dev/null";
}

void query(benchmark::State& state, const history_query& asked) {
    if (standin_program().empty() || !fs::exists(standin_program())) {
        state.SkipWithError("no standin program (set TALLYSCOPE_STANDIN)");
        return;
    }
    if (million_profile().empty()) {
        state.SkipWithError("the history of a million rows could not be made");
        return;
    }
    const std::string command = history_command(std::string(asked.words), "/dev/null");
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const auto run = run_timed(command);
        if (!run) {
            state.SkipWithError("standin history failed");
            return;
        }
        cpu += run->cpu_seconds;
        wall += run->wall_seconds;
        state.SetIterationTime(run->wall_seconds);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters[std::string(query_wall_seconds)] = wall / runs;
    state.counters[std::string(query_cpu_seconds)] = cpu / runs;
}

void page(benchmark::State& state) {
    if (standin_program().empty() || !fs::exists(standin_program())) {
        state.SkipWithError("no standin program (set TALLYSCOPE_STANDIN)");
        return;
    }
    if (million_profile().empty()) {
        state.SkipWithError("the history of a million rows could not be made");
        return;
    }
    const fs::path file = bench_folder() / "history.html";
    const std::string command =
        history_command("--html " + shell_quoted(file.string()), "/dev/null");
    double wall = 0;
    for (auto _ : state) {
        const auto run = run_timed(command);
        if (!run) {
            state.SkipWithError("standin history --html failed");
            return;
        }
        wall += run->wall_seconds;
        state.SetIterationTime(run->wall_seconds);
    }
    state.counters[std::string(query_wall_seconds)] =
        wall / static_cast<double>(state.iterations());
    state.counters[std::string(page_bytes)] = static_cast<double>(fs::file_size(file));
}

const bool registered = [] {
    benchmark::RegisterBenchmark(std::string(journal_benchmark).c_str(), play_journal)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    for (const auto& asked : history_queries)
        benchmark::RegisterBenchmark(history_query_benchmark(asked).c_str(), query, asked)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(std::string(page_benchmark).c_str(), page)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

}  // namespace tallyscope::bench

#endif
