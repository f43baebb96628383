// The listening history's costs, with the built `standin` program:
// - `standin play` of 2,000 short WAV files on a profile that has a history, against the same
//   play with --no-history on another, in interleaved pairs, by wall time and by processor time;
// - each query of `standin history` over a history of a million rows, which the benchmark makes
//   itself in one transaction (plays of 5,000 tracks by 500 artists on 1,000 albums over three
//   years);
// - the page of `standin history --html` for that history, and its size;
// - `standin history --import` of a million ListenBrainz listens (JSON Lines of the same tracks
//   over the same years, which the benchmark writes itself) into a new profile.
// `standin history` runs on one thread; its processor seconds are held to the target, its wall
// seconds and its peak memory are shown beside.

#include <benchmark/benchmark.h>

#if defined(TALLYSCOPE_HAVE_SQLITE)

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "built_files.h"
#include "child_process.h"
#include "figure_names.h"
#include "history_benchmarks.h"
#include "history_database.h"
#include "paired_runs.h"
#include "scratch_folder.h"
#include "standin_process.h"
#include "table_rows.h"

namespace tallyscope::bench {

namespace {

namespace fs = std::filesystem;

// Samples of the queries and the page: each takes about a second.
constexpr pair_budget sample_budget{.pairs = 7, .seconds = 10, .rounds = 2};
// Samples of the import: each takes several seconds.
constexpr pair_budget import_budget{.pairs = 3, .seconds = 60, .rounds = 1};

const fs::path& bench_folder() {
    static const scratch_folder files("history");
    return files.path();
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

std::vector<std::string> play_command(const fs::path& profile, const fs::path& music,
                                      bool journal) {
    std::vector<std::string> command{"play", music.string()};
    if (!journal) command.insert(command.begin(), "--no-history");
    return standin_command(profile.string(), command);
}

bool have_program(benchmark::State& state) {
    if (!standin_program().empty() && fs::exists(standin_program())) return true;
    state.SkipWithError("no standin program (set TALLYSCOPE_STANDIN)");
    return false;
}

// A folder of one short file, for the play that each measured run follows.
const fs::path& one_file() {
    static const fs::path folder = [] {
        const fs::path made = bench_folder() / "one";
        fs::create_directories(made);
        write_wav(made / "track-0.wav");
        return made;
    }();
    return folder;
}

// The folder of short files, and a profile with a history and one without, each of which has
// played the folder once, so that no measured run makes its files; empty when a play failed. Each
// measured run plays on a copy of its profile, so that the history is the same size for every
// pair. A copy is a file changed since the program closed it, which the next opening checks
// whole, as it does after an unclean end: the copy first plays one file, unmeasured, so that the
// measured run opens a history as a user's last session left it.
fs::path journal_music() {
    static const fs::path music = []() -> fs::path {
        const fs::path made = bench_folder() / "music";
        fs::create_directories(made);
        for (int i = 0; i < journal_files; ++i)
            write_wav(made / ("track-" + std::to_string(10000 + i) + ".wav"));
        if (one_file().empty()) return {};
        for (const bool journal : {true, false})
            if (!child_cpu_seconds(
                    play_command(bench_folder() / (journal ? "with" : "without"), made, journal)))
                return {};
        return made;
    }();
    return music;
}

// The play with the journal against the play without it, by the figure `of` takes of a run.
void play_journal(benchmark::State& state, std::string_view name, double (*of)(const child_run&)) {
    if (!have_program(state)) return;
    const fs::path music = journal_music();
    if (music.empty()) {
        state.SkipWithError("standin play failed");
        return;
    }
    const auto side = [&](bool journal) {
        return [&, journal]() -> std::optional<double> {
            const fs::path profile = bench_folder() / "played";
            std::error_code failed;
            fs::remove_all(profile, failed);
            fs::copy(bench_folder() / (journal ? "with" : "without"), profile,
                     fs::copy_options::recursive, failed);
            if (failed) return std::nullopt;
            if (!child_cpu_seconds(play_command(profile, one_file(), journal))) return std::nullopt;
            const auto run = run_child(play_command(profile, music, journal));
            if (!run || run->exit_status != 0) return std::nullopt;
            return of(*run);
        };
    };
    run_pairs(state, side(false), side(true), target_of(name), "standin play failed");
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
        bench_statement track(handle,
                              "INSERT INTO tracks (id, key, title, artist, album) VALUES (?1, ?2, "
                              "?3, ?4, ?5)");
        bench_statement file(handle,
                             "INSERT INTO track_paths (id, track_id, path, codec, bitrate, "
                             "sample_rate, channels, bits_per_sample, length_seconds) VALUES (?1, "
                             "?1, ?2, ?3, ?4, ?5, 2, ?6, ?7)");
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
            const std::string key =
                standin::recording_key(std::nullopt, artist, title, album, path);
            sqlite3_stmt* s = track.get();
            sqlite3_bind_int(s, 1, t + 1);
            sqlite3_bind_text(s, 2, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 3, title.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 4, artist.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 5, album.c_str(), -1, SQLITE_TRANSIENT);
            if (!track.run()) return {};
            s = file.get();
            sqlite3_bind_int(s, 1, t + 1);
            sqlite3_bind_text(s, 2, path.c_str(), -1, SQLITE_TRANSIENT);
            const auto u = static_cast<std::size_t>(t);
            sqlite3_bind_text(s, 3, codecs[u % codecs.size()], -1, SQLITE_STATIC);
            sqlite3_bind_int(s, 4, 128 + t % 1300);
            sqlite3_bind_int(s, 5, rates[u % rates.size()]);
            if (t % 3) {
                sqlite3_bind_int(s, 6, t % 3 == 1 ? 16 : 24);
            } else {
                sqlite3_bind_null(s, 6);
            }
            sqlite3_bind_double(s, 7, 120 + t % 300);
            if (!file.run()) return {};
        }
        bench_statement play(handle,
                             "INSERT INTO plays (started_utc, played_seconds, counted, "
                             "stop_reason, start_command, track_id, path_id, program_command) "
                             "VALUES (?1, ?2, ?3, 'eof', 'default', ?4, ?4, 'play')");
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
        database.finish();
        return made;
    }();
    return profile;
}

std::vector<std::string> history_command(std::string_view words) {
    std::vector<std::string> command{"history"};
    for (std::size_t at = 0; at < words.size();) {
        const std::size_t end = std::min(words.find(' ', at), words.size());
        command.emplace_back(words.substr(at, end - at));
        at = end + 1;
    }
    return standin_command(million_profile().string(), command);
}

// SQLite alone reading every play of the million: the floor that each query of them is paired
// with.
std::vector<std::string> reading_command() {
    return {history_read, (million_profile() / standin::history_database::file_name).string()};
}

// What a sampled run of `standin history` is held to: its processor seconds, with its wall
// seconds beside, or the other way round; how many samples it takes; and whether each sample is
// paired with the floor, SQLite's reading of the plays, run right before it.
struct sampled_figures {
    std::string_view judged = cpu_seconds, beside = wall_seconds;
    pair_budget budget = sample_budget;
    bool against_reading = true;
};

// Samples of the command's judged figure, with the other and its peak memory beside, and where
// asked the ratio of each sample's processor seconds to those of the floor's run before it;
// `before` runs ahead of each sample and may fail it.
void sample_history(benchmark::State& state, std::string_view name,
                    const std::vector<std::string>& command, const sampled_figures& figures = {},
                    const std::function<bool()>& before = {}) {
    std::vector<double> besides, floors, paths, ratios;
    double peak = 0;
    const bool wall_judged = figures.judged == wall_seconds;
    const auto judged = [&]() -> std::optional<double> {
        if (before && !before()) return std::nullopt;
        std::optional<double> floor;
        if (figures.against_reading) {
            floor = child_cpu_seconds(reading_command());
            if (!floor || *floor <= 0) return std::nullopt;
        }
        const auto run = run_child(command);
        if (!run || run->exit_status != 0) return std::nullopt;
        besides.push_back(wall_judged ? run->cpu_seconds : run->wall_seconds);
        peak = std::max(peak, run->peak_resident_bytes);
        if (floor) {
            floors.push_back(*floor);
            paths.push_back(run->cpu_seconds);
            ratios.push_back(run->cpu_seconds / *floor);
        }
        return wall_judged ? run->wall_seconds : run->cpu_seconds;
    };
    if (!run_samples(state, figures.judged, judged, target_of(name, figures.judged),
                     "standin history failed", figures.budget))
        return;
    record_spread(state, figures.beside, spread_of(besides));
    state.counters[std::string(peak_resident_mb)] = peak / 1e6;
    if (figures.against_reading)
        record_pairs(state, {spread_of(ratios), spread_of(floors), spread_of(paths)});
}

bool have_history(benchmark::State& state) {
    if (!have_program(state)) return false;
    if (!fs::exists(history_read)) {
        state.SkipWithError("no tallyscope_history_read program beside the benchmark");
        return false;
    }
    if (!million_profile().empty()) return true;
    state.SkipWithError("the history of a million rows could not be made");
    return false;
}

void query(benchmark::State& state, const history_query& asked) {
    if (!have_history(state)) return;
    sample_history(state, history_query_benchmark(asked), history_command(asked.words));
}

void page(benchmark::State& state) {
    if (!have_history(state)) return;
    const fs::path file = bench_folder() / "history.html";
    sample_history(state, page_benchmark, history_command("--html " + file.string()));
    std::error_code failed;
    const auto size = fs::file_size(file, failed);
    if (!failed) state.counters[std::string(page_bytes)] = static_cast<double>(size);
}

// The file of import_listens listens, one a line, as `--export` writes them, written once;
// empty when it cannot be written.
fs::path million_listens() {
    static const fs::path file = []() -> fs::path {
        const fs::path made = bench_folder() / "listens.jsonl";
        std::ofstream out(made, std::ios::binary);
        std::mt19937_64 random(2);
        std::int64_t time = 1735689600;  // 2025-01-01T00:00:00Z
        const std::int64_t step = 3 * 365 * 86400 / import_listens;
        for (std::int64_t i = 0; i < import_listens; ++i) {
            const auto t = static_cast<int>(random() % static_cast<unsigned>(bench_tracks));
            time += step;
            out << R"({"listened_at":)" << time << R"(,"track_metadata":{"artist_name":"Artist )"
                << t % 500 << R"(","track_name":"Track )" << t << R"(","release_name":"Album )"
                << t % 1000 << R"(","additional_info":{"duration_ms":)" << (120 + t % 300) * 1000
                << R"(,"submission_client":"bench"}}})" << '\n';
        }
        out.close();
        return out ? made : fs::path();
    }();
    return file;
}

void import(benchmark::State& state) {
    if (!have_program(state)) return;
    const fs::path listens = million_listens();
    if (listens.empty()) {
        state.SkipWithError("the file of a million listens could not be written");
        return;
    }
    const fs::path profile = bench_folder() / "imported";
    // Each import is into a new profile.
    const auto fresh = [&] {
        std::error_code failed;
        fs::remove_all(profile, failed);
        return !failed;
    };
    sample_history(state, import_benchmark,
                   standin_command(profile.string(), {"history", "--import", listens.string()}),
                   {wall_seconds, cpu_seconds, import_budget, false}, fresh);
}

const bool registered = [] {
    const auto once = [](benchmark::internal::Benchmark* run) {
        run->Iterations(1)->Unit(benchmark::kMillisecond);
    };
    once(benchmark::RegisterBenchmark(
        std::string(journal_wall_benchmark).c_str(), play_journal, journal_wall_benchmark,
        +[](const child_run& run) { return run.wall_seconds; }));
    once(benchmark::RegisterBenchmark(
        std::string(journal_cpu_benchmark).c_str(), play_journal, journal_cpu_benchmark,
        +[](const child_run& run) { return run.cpu_seconds; }));
    for (const auto& asked : history_queries)
        once(benchmark::RegisterBenchmark(history_query_benchmark(asked).c_str(), query, asked));
    once(benchmark::RegisterBenchmark(std::string(page_benchmark).c_str(), page));
    once(benchmark::RegisterBenchmark(std::string(import_benchmark).c_str(), import));
    return true;
}();

}  // namespace

}  // namespace tallyscope::bench

#endif
