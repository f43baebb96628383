// The listening history under stress: the program killed while it writes rows, histories that
// are damaged, a folder or a link, one of a later program, and a full disk. A history is never
// left damaged; one that cannot be used is kept aside untouched and a new one started; a row that
// cannot be written is lost with a message, and the history keeps what it held.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <thread>

#include "case_name.h"
#include "history_fixtures.h"
#include "history_rows.h"
#include "profile_fixture.h"
#include "stored_records.h"

namespace tallyscope::durability {
namespace {

namespace fs = std::filesystem;
using std::chrono::microseconds;

constexpr int trials = 20;
constexpr int tracks = 150;

// The rows are the first of those playing_session writes, none missing or out of order.
void expect_first_rows(const history_contents& history) {
    for (std::size_t k = 0; k < history.rows.size(); ++k) {
        const auto& row = history.rows[k];
        ASSERT_EQ(row.at("id"), std::to_string(k + 1));
        ASSERT_EQ(row.at("track"), "t" + std::to_string(k));
        ASSERT_EQ(row.at("started_utc"),
                  std::to_string(first_start + static_cast<std::int64_t>(k)));
        ASSERT_EQ(row.at("stop_reason"), "eof");
    }
}

std::vector<std::string> kept_aside(const fs::path& profile) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(profile))
        if (entry.path().filename().string().find(".bad-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::uint64_t chosen_seed() {
    if (const char* given = std::getenv("TALLYSCOPE_DURABILITY_SEED"))
        return std::strtoull(given, nullptr, 10);
    return std::random_device()();
}

class history_durability : public profile_fixture {
  protected:
    fs::path history() const { return profile_ / "history.sqlite"; }
};

TEST_F(history_durability, a_killed_program_leaves_the_rows_it_wrote_and_a_whole_history) {
    if (under_valgrind()) GTEST_SKIP() << "kills check the disk, not memory";
    const auto arguments = run_arguments(playing_session(tracks), "plays");
    // The kills fall anywhere within the time that a whole run takes here.
    auto span = microseconds::max();
    for (int i = 0; i < 3; ++i) {
        fs::remove_all(profile_);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(run_standin(arguments, folder_.path(), "whole").status, 0);
        span = std::min(span, std::chrono::duration_cast<microseconds>(
                                  std::chrono::steady_clock::now() - start));
    }
    ASSERT_EQ(read_history(history()).rows.size(), static_cast<std::size_t>(tracks));

    const std::uint64_t seed = chosen_seed();
    std::cout << "TALLYSCOPE_DURABILITY_SEED=" << seed << "\n";
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::int64_t> moment(0, span.count());
    std::size_t most = 0;
    for (int trial = 0; trial < trials; ++trial) {
        fs::remove_all(profile_);
        standin_process child(arguments, folder_.path(), "killed");
        std::this_thread::sleep_for(microseconds(moment(random)));
        child.kill();
        child.wait();
        if (!fs::exists(history())) continue;
        const history_contents killed = read_history(history());
        ASSERT_EQ(killed.integrity, "ok") << "trial " << trial;
        // Killed between the schema's steps, each a transaction of its own: no play yet, and
        // the next run takes the schema on from where it was.
        if (killed.version < 4) {
            EXPECT_TRUE(killed.rows.empty());
        } else {
            ASSERT_EQ(killed.error, "") << "trial " << trial;
            expect_first_rows(killed);
        }
        most = std::max(most, killed.rows.size());

        // The next run goes on with the history as it found it.
        const auto again = run_standin(arguments, folder_.path(), "again");
        ASSERT_EQ(again.status, 0) << again.errors;
        EXPECT_EQ(again.errors.find("listening history"), std::string::npos) << again.errors;
        EXPECT_EQ(read_history(history()).rows.size(), killed.rows.size() + tracks);
        EXPECT_EQ(kept_aside(profile_), std::vector<std::string>{});
    }
    std::cout << "the most rows a killed run left: " << most << " of " << tracks << "\n";
}

// The log stays beside the history between sessions, so that a session waits for no copy of it
// into the database; once it has grown large (here by another program's 12 MB), the close takes it
// in and empties it, and every row is kept.
TEST_F(history_durability, keeps_its_log_between_sessions_until_it_grows_large) {
    make_history(profile_, folder_.path());
    const fs::path log = history().string() + "-wal";
    ASSERT_TRUE(fs::is_regular_file(history().string() + "-shm"));
    const auto first_size = fs::file_size(log);
    EXPECT_GT(first_size, 0u);
    const auto next = run(playing_session(1));
    ASSERT_EQ(next.status, 0) << next.errors;
    EXPECT_GT(fs::file_size(log), first_size);

    ASSERT_EQ(execute_sql_and_die(history(),
                                  "CREATE TABLE other_program (data BLOB); "
                                  "INSERT INTO other_program VALUES (randomblob(12000000));"),
              "");
    ASSERT_GT(fs::file_size(log), 12000000u);
    const auto large = run(playing_session(1));
    ASSERT_EQ(large.status, 0) << large.errors;
    EXPECT_EQ(large.errors.find("listening history"), std::string::npos) << large.errors;
    EXPECT_EQ(fs::file_size(log), 0u);
    EXPECT_GT(fs::file_size(history()), 12000000u);
    const history_contents now = read_history(history());
    EXPECT_EQ(now.integrity, "ok");
    EXPECT_EQ(now.rows.size(), 5u);
    std::string error;
    EXPECT_EQ(query_history(history(), "SELECT length(data) AS size FROM other_program", error),
              (std::vector<std::map<std::string, std::string>>{{{"size", "12000000"}}}));
    EXPECT_EQ(error, "");
}

// A large log that a reader still reads from when the program ends is left for a later close,
// whole, and taken in by the first close after the reader is done.
TEST_F(history_durability, keeps_a_large_log_that_a_reader_reads_for_a_later_close) {
    make_history(profile_, folder_.path());
    ASSERT_EQ(execute_sql_and_die(history(),
                                  "CREATE TABLE other_program (data BLOB); "
                                  "INSERT INTO other_program VALUES (randomblob(12000000));"),
              "");
    const fs::path log = history().string() + "-wal";
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(history().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM other_program;", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    const auto read = run(playing_session(1));
    EXPECT_EQ(read.status, 0) << read.errors;
    EXPECT_EQ(read.errors.find("listening history"), std::string::npos) << read.errors;
    EXPECT_GT(fs::file_size(log), 12000000u);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    const auto after = run(playing_session(1));
    ASSERT_EQ(after.status, 0) << after.errors;
    EXPECT_EQ(fs::file_size(log), 0u);
    const history_contents now = read_history(history());
    EXPECT_EQ(now.integrity, "ok");
    EXPECT_EQ(now.rows.size(), 5u);
}

// The plays wait for their commit a second at most, together: more plays than wait at once keep
// all their rows, in order; a play is in the history while the program runs; a kill loses none
// of them once committed; an ending signal commits what waits before the program ends.
TEST_F(history_durability, more_plays_than_wait_at_once_keep_every_row_in_order) {
    constexpr int many = 5000;
    const auto result = run(playing_session(many));
    ASSERT_EQ(result.status, 0) << result.errors;
    const history_contents history_now = read_history(history());
    ASSERT_EQ(history_now.integrity, "ok");
    ASSERT_EQ(history_now.rows.size(), static_cast<std::size_t>(many));
    expect_first_rows(history_now);
}

// How a shell that played a track of a second is ended.
struct shell_ending {
    std::string name;
    // The signal sent once the play has ended, or 0 to wait for its row and then kill it.
    int signal;
};

void PrintTo(const shell_ending& row, std::ostream* out) { *out << row.name; }

const shell_ending shell_endings[] = {
    {"killed_after_its_commit", 0}, {"ended_by_sigterm", SIGTERM}, {"ended_by_sighup", SIGHUP}};

class shell_ended : public profile_fixture, public ::testing::WithParamInterface<shell_ending> {};

TEST_P(shell_ended, keeps_the_play_that_ended) {
    const fs::path input = folder_ / "typed";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    const fs::path history = profile_ / "history.sqlite";
    // Held open for writing before the shell opens it, so that neither waits for the other, and
    // open until the end, so that the shell never reads the end of its input.
    const int typed = open(input.c_str(), O_RDWR);
    ASSERT_GE(typed, 0);
    standin_process shell({"--profile", profile_.string(), "shell"}, folder_.path(), "shell", {},
                          input);
    const std::string lines = "track a length_seconds=1\nplay a\n";
    ASSERT_EQ(write(typed, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    // The history is made when the first play ends, its row then waiting for its commit.
    auto waited = [](const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    };
    ASSERT_TRUE(waited([&] { return fs::exists(history); }));
    if (GetParam().signal == 0) {
        ASSERT_TRUE(waited([&] { return read_history(history).rows.size() == 1; }));
        shell.kill();
    } else {
        ASSERT_EQ(::kill(shell.id(), GetParam().signal), 0);
    }
    shell.wait();
    close(typed);
    const history_contents kept = read_history(history);
    EXPECT_EQ(kept.integrity, "ok");
    ASSERT_EQ(kept.rows.size(), 1u) << shell.standard_error();
    EXPECT_EQ(kept.rows.front().at("track"), "a");
}

INSTANTIATE_TEST_SUITE_P(cases, shell_ended, ::testing::ValuesIn(shell_endings),
                         testing::case_name{});

// A history that the host cannot use as it is.
struct unusable_history {
    std::string name;
    // Spoils the history at `file`; `spare` is a folder for a database elsewhere.
    std::function<void(const fs::path& file, const fs::path& spare)> spoil;
    std::string reason;
};

void PrintTo(const unusable_history& row, std::ostream* out) { *out << row.name; }

void write_file(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A history of three plays whose schema claims `version`.
void make_version(const fs::path& file, std::int64_t version) {
    make_history(file.parent_path(), file.parent_path().parent_path());
    ASSERT_EQ(execute_sql(file, "PRAGMA user_version = " + std::to_string(version)), "");
}

void make_fifo(const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }

void overwrite(const fs::path& file, std::uintmax_t offset, std::size_t count) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out << std::string(count, '\xff');
}

const unusable_history unusable_histories[] = {
    {"no_database",
     [](const fs::path& file, const fs::path&) { write_file(file, std::string(4096, 'x')); },
     "file is not a database"},
    {"cut_short",
     [](const fs::path& file, const fs::path&) {
         make_history(file.parent_path(), file.parent_path().parent_path());
         take_log_in(file);
         fs::resize_file(file, 4096 + 100);
     },
     "damaged: "},
    {"damaged_page",
     [](const fs::path& file, const fs::path&) {
         make_history(file.parent_path(), file.parent_path().parent_path());
         take_log_in(file);
         overwrite(file, 4096 + 8, 64);
     },
     "damaged: "},
    {"folder",
     [](const fs::path& file, const fs::path&) {
         fs::create_directories(file);
         write_file(file / "inside", "kept");
     },
     "it is a folder"},
    {"link_to_a_database",
     [](const fs::path& file, const fs::path& spare) {
         make_history(spare, spare.parent_path());
         fs::create_symlink(spare / "history.sqlite", file);
     },
     "it is a symbolic link, and a database is kept in a file of its own"},
    {"dangling_link",
     [](const fs::path& file, const fs::path& spare) {
         fs::create_symlink(spare / "nothing.sqlite", file);
     },
     "it is a symbolic link, and a database is kept in a file of its own"},
    {"fifo", [](const fs::path& file, const fs::path&) { make_fifo(file); },
     "it is not a regular file"},
    {"later_schema", [](const fs::path& file, const fs::path&) { make_version(file, 99); },
     "its schema has version 99, newer than this standin knows (4)"},
    {"negative_schema", [](const fs::path& file, const fs::path&) { make_version(file, -9); },
     "its schema has version -9, which no standin writes"},
    {"lowest_schema",
     [](const fs::path& file, const fs::path&) {
         make_version(file, std::numeric_limits<std::int32_t>::min());
     },
     "its schema has version -2147483648, which no standin writes"},
    {"log_a_folder",
     [](const fs::path& file, const fs::path&) {
         make_history(file.parent_path(), file.parent_path().parent_path());
         take_log_in(file);
         fs::create_directory(file.string() + "-wal");
     },
     "its -wal file is a folder"},
    {"log_a_link",
     [](const fs::path& file, const fs::path& spare) {
         make_history(file.parent_path(), file.parent_path().parent_path());
         take_log_in(file);
         fs::create_symlink(spare / "nothing", file.string() + "-wal");
     },
     "its -wal file is a symbolic link, and a database is kept in a file of its own"},
    {"log_a_fifo_without_database",
     [](const fs::path& file, const fs::path&) { make_fifo(file.string() + "-wal"); },
     "its -wal file is not a regular file"},
    {"index_a_fifo",
     [](const fs::path& file, const fs::path&) {
         make_history(file.parent_path(), file.parent_path().parent_path());
         take_log_in(file);
         make_fifo(file.string() + "-shm");
     },
     "its -shm file is not a regular file"},
    {"index_a_folder",
     [](const fs::path& file, const fs::path&) {
         make_history(file.parent_path(), file.parent_path().parent_path());
         take_log_in(file);
         fs::create_directory(file.string() + "-shm");
     },
     "its -shm file is a folder"},
};

// The kind of what stands at `file`, and its bytes where it is a regular file; "" for nothing.
std::string entry_at(const fs::path& file) {
    const auto status = fs::symlink_status(file);
    switch (status.type()) {
        case fs::file_type::not_found:
            return "";
        case fs::file_type::regular: {
            const byte_string bytes = read_bytes(file);
            return "file " + std::string(bytes.begin(), bytes.end());
        }
        case fs::file_type::symlink:
            return "link to " + fs::read_symlink(file).string();
        case fs::file_type::directory:
            return "folder";
        default:
            return "kind " + std::to_string(static_cast<int>(status.type()));
    }
}

class unusable : public profile_fixture, public ::testing::WithParamInterface<unusable_history> {};

TEST_P(unusable, is_kept_aside_untouched_and_a_new_history_started) {
    const unusable_history& row = GetParam();
    const fs::path file = profile_ / "history.sqlite";
    const fs::path spare = folder_ / "spare";
    fs::create_directories(profile_);
    fs::create_directories(spare);
    row.spoil(file, spare);
    // What is kept aside must be what was there, the database and its companions, each as it was
    // (a folder or a link as it was, what a link leads to untouched).
    const std::string suffixes[] = {"", "-wal", "-shm"};
    std::vector<std::string> before;
    for (const auto& suffix : suffixes) before.push_back(entry_at(file.string() + suffix));
    const bool was_link = fs::is_symlink(file);
    const fs::path target = was_link ? fs::read_symlink(file) : fs::path();
    const std::string target_before = entry_at(target);

    const auto result = run(playing_session(1));
    EXPECT_EQ(result.status, 0) << result.errors;
    const std::string message = "host: cannot use the listening history " + file.string() + ": ";
    const std::size_t at = result.errors.find(message);
    ASSERT_NE(at, std::string::npos) << result.errors;
    const std::string said = result.errors.substr(at, result.errors.find('\n', at) - at);
    EXPECT_NE(said.find(row.reason), std::string::npos) << said;
    EXPECT_TRUE(
        said.ends_with("; kept it aside as " + file.string() + ".bad-1 and started a new one"))
        << said;

    const std::string aside = file.string() + ".bad-1";
    for (std::size_t i = 0; i < std::size(suffixes); ++i)
        EXPECT_EQ(entry_at(aside + suffixes[i]), before[i]) << suffixes[i];
    if (was_link) {
        EXPECT_EQ(entry_at(target), target_before);
    }
    const history_contents fresh = read_history(file);
    EXPECT_EQ(fresh.error, "");
    EXPECT_EQ(fresh.integrity, "ok");
    EXPECT_EQ(fresh.rows.size(), 1u);
    // Whatever the history did, the session saved the module's store.
    EXPECT_TRUE(fs::is_regular_file(store_));
}

INSTANTIATE_TEST_SUITE_P(cases, unusable, ::testing::ValuesIn(unusable_histories),
                         testing::case_name{});

// A history of the first schema, where each play held its track's fields, as a program before
// this one wrote it: brought up to date at the first play, its rows kept.
TEST_F(history_durability, of_an_earlier_schema_is_brought_up_to_date_with_its_rows) {
    fs::create_directories(profile_);
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(history().c_str(), &database), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(database, R"sql(
PRAGMA journal_mode = WAL;
CREATE TABLE plays (id INTEGER PRIMARY KEY, started_utc INTEGER NOT NULL,
    played_seconds REAL NOT NULL, counted INTEGER NOT NULL, stop_reason TEXT NOT NULL,
    start_command TEXT NOT NULL, track TEXT NOT NULL, title TEXT, artist TEXT, album TEXT,
    codec TEXT, bitrate INTEGER, sample_rate INTEGER, channels INTEGER, bits_per_sample INTEGER,
    length_seconds REAL, program_command TEXT NOT NULL);
CREATE INDEX plays_by_start ON plays (started_utc);
INSERT INTO plays VALUES (1, 100, 60, 1, 'eof', 'play', 'a', 'A', 'X', NULL, 'FLAC', 900, 44100,
                          2, 16, 60, 'run');
INSERT INTO plays VALUES (2, 200, 5, 0, 'user', 'next', 'b', NULL, NULL, NULL, NULL, NULL, NULL,
                          NULL, NULL, NULL, 'shell');
INSERT INTO plays VALUES (3, 300, 60, 1, 'eof', 'default', 'a', 'A', 'X', NULL, 'FLAC', 900,
                          44100, 2, 16, 60, 'play');
PRAGMA user_version = 1;
)sql",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(database);

    // `history` reads it as it is after the upgrade; then a play adds to it.
    const auto shown =
        run_standin({"--profile", profile_.string(), "history", "--by", "year", "--format", "csv"},
                    folder_.path(), "history");
    EXPECT_EQ(shown.status, 0) << shown.errors;
    EXPECT_EQ(shown.output,
              "period,plays,counted,seconds_played,time_played,tracks,artists\r\n"
              "1970,3,2,125,0:02:05,2,1\r\ntotal,3,2,125,0:02:05,2,1\r\n");
    const auto result = run(playing_session(1));
    ASSERT_EQ(result.status, 0) << result.errors;
    const history_contents upgraded = read_history(history());
    EXPECT_EQ(upgraded.error, "");
    EXPECT_EQ(upgraded.version, 4);
    ASSERT_EQ(upgraded.rows.size(), 4u);
    const std::vector<std::map<std::string, std::string>> kept = {
        {{"id", "1"},
         {"started_utc", "100"},
         {"played_seconds", "60.0"},
         {"counted", "1"},
         {"stop_reason", "eof"},
         {"start_command", "play"},
         {"track", "a"},
         {"title", "A"},
         {"artist", "X"},
         {"album", ""},
         {"codec", "FLAC"},
         {"bitrate", "900"},
         {"sample_rate", "44100"},
         {"channels", "2"},
         {"bits_per_sample", "16"},
         {"length_seconds", "60.0"},
         {"program_command", "run"}},
        {{"id", "2"},
         {"started_utc", "200"},
         {"played_seconds", "5.0"},
         {"counted", "0"},
         {"stop_reason", "user"},
         {"start_command", "next"},
         {"track", "b"},
         {"title", ""},
         {"artist", ""},
         {"album", ""},
         {"codec", ""},
         {"bitrate", ""},
         {"sample_rate", ""},
         {"channels", ""},
         {"bits_per_sample", ""},
         {"length_seconds", ""},
         {"program_command", "shell"}},
    };
    EXPECT_EQ(upgraded.rows[0], kept[0]);
    EXPECT_EQ(upgraded.rows[1], kept[1]);
    auto third = kept[0];
    third["id"] = "3", third["started_utc"] = "300", third["start_command"] = "default";
    third["program_command"] = "play";
    EXPECT_EQ(upgraded.rows[2], third);
    EXPECT_EQ(upgraded.rows[3].at("track"), "t0");
}

// A history of the second schema, where a track was a path: the paths of one recording (its
// texts the same after normalization and case folding) become one track at the first play, every
// play kept, and the program says how many were merged. Tracks without a title stay apart by path.
TEST_F(history_durability, of_the_second_schema_merges_the_paths_of_one_recording) {
    fs::create_directories(profile_);
    ASSERT_EQ(execute_sql(history(), R"sql(
PRAGMA journal_mode = WAL;
CREATE TABLE tracks (id INTEGER PRIMARY KEY, track TEXT NOT NULL, title TEXT, artist TEXT,
    album TEXT, codec TEXT, bitrate INTEGER, sample_rate INTEGER, channels INTEGER,
    bits_per_sample INTEGER, length_seconds REAL);
CREATE INDEX tracks_by_name ON tracks (track);
CREATE TABLE plays (id INTEGER PRIMARY KEY, started_utc INTEGER NOT NULL,
    played_seconds REAL NOT NULL, counted INTEGER NOT NULL, stop_reason TEXT NOT NULL,
    start_command TEXT NOT NULL, track_id INTEGER NOT NULL REFERENCES tracks (id),
    program_command TEXT NOT NULL);
CREATE INDEX plays_by_start ON plays (started_utc);
CREATE VIEW play_rows AS
    SELECT p.id, p.started_utc, p.played_seconds, p.counted, p.stop_reason, p.start_command,
           t.track, t.title, t.artist, t.album, t.codec, t.bitrate, t.sample_rate, t.channels,
           t.bits_per_sample, t.length_seconds, p.program_command
    FROM plays p JOIN tracks t ON t.id = p.track_id;
INSERT INTO tracks VALUES (1, 'a/song.flac', 'Café', 'Ünï', 'X', 'FLAC', 900, 44100, 2, 16, 60);
INSERT INTO tracks VALUES (2, 'b/song.mp3', ' CAFE' || char(769) || ' ', 'ÜNÏ', 'x', 'MP3', 128,
                           44100, 2, NULL, 60);
INSERT INTO tracks VALUES (3, 'c/untitled.flac', NULL, 'Y', NULL, 'FLAC', 800, 44100, 2, 16, 9);
INSERT INTO tracks VALUES (4, 'd/untitled.flac', NULL, 'Y', NULL, 'FLAC', 800, 44100, 2, 16, 9);
INSERT INTO tracks VALUES (5, 'a/song.flac', 'Café', 'Ünï', 'X', 'FLAC', 950, 44100, 2, 16, 60);
INSERT INTO plays VALUES (1, 100, 60, 1, 'eof', 'play', 1, 'run');
INSERT INTO plays VALUES (2, 200, 60, 1, 'eof', 'play', 2, 'run');
INSERT INTO plays VALUES (3, 300, 9, 1, 'eof', 'play', 3, 'run');
INSERT INTO plays VALUES (4, 400, 9, 1, 'eof', 'play', 4, 'run');
INSERT INTO plays VALUES (5, 500, 60, 1, 'eof', 'play', 5, 'run');
INSERT INTO plays VALUES (6, 600, 5, 0, 'user', 'next', 1, 'shell');
PRAGMA user_version = 2;
)sql"),
              "");
    const history_contents before = read_history(history());
    ASSERT_EQ(before.rows.size(), 6u);

    // A look counts one track of three plays where there were two paths.
    const auto top = run_standin(
        {"--profile", profile_.string(), "history", "--top", "tracks", "5", "--format", "csv"},
        folder_.path(), "top");
    EXPECT_EQ(top.status, 0) << top.errors;
    EXPECT_EQ(top.errors, "");
    EXPECT_EQ(top.output,
              "rank,track,title,artist,plays,counted,seconds_played,time_played,share_percent\r\n"
              "1,a/song.flac,Café,Ünï,4,3,185,0:03:05,91.1\r\n"
              "2,c/untitled.flac,,Y,1,1,9,0:00:09,4.4\r\n"
              "3,d/untitled.flac,,Y,1,1,9,0:00:09,4.4\r\n");
    const auto result = run(playing_session(1));
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(result.errors.find("history.sqlite now knows a track by its recording: 1 track at "
                                 "another path was merged into the track of the same recording\n"),
              std::string::npos)
        << result.errors;
    const history_contents upgraded = read_history(history());
    EXPECT_EQ(upgraded.error, "");
    EXPECT_EQ(upgraded.version, 4);
    ASSERT_EQ(upgraded.rows.size(), 7u);
    // Every play keeps its path and its file's fields; the merged one shows its track's texts.
    for (std::size_t i = 0; i < 6; ++i) {
        auto kept = before.rows[i];
        if (i == 1) kept["title"] = "Café", kept["artist"] = "Ünï", kept["album"] = "X";
        EXPECT_EQ(upgraded.rows[i], kept) << i;
    }
    EXPECT_EQ(upgraded.rows[6].at("track"), "t0");
    // Opened again, nothing is merged or said.
    const auto again = run(playing_session(1));
    ASSERT_EQ(again.status, 0) << again.errors;
    EXPECT_EQ(again.errors.find("listening history"), std::string::npos) << again.errors;
}

// The note beside a history that was closed whole, as another program could leave it: what stands
// there is never followed, read as a note or written through, and the history is used as always.
struct odd_note {
    std::string name;
    // Puts something at `note`; `spare` is a folder elsewhere.
    std::function<void(const fs::path& note, const fs::path& spare)> make;
};
void PrintTo(const odd_note& row, std::ostream* out) { *out << row.name; }

const odd_note odd_notes[] = {
    {"folder",
     [](const fs::path& note, const fs::path&) {
         fs::create_directory(note);
         write_file(note / "inside", "kept");
     }},
    {"link_to_a_file",
     [](const fs::path& note, const fs::path& spare) {
         write_file(spare / "elsewhere", "kept");
         fs::create_symlink(spare / "elsewhere", note);
     }},
    {"fifo", [](const fs::path& note, const fs::path&) { make_fifo(note); }},
    {"too_long",
     [](const fs::path& note, const fs::path&) { write_file(note, std::string(9999, '7')); }},
};

class odd_closed_note : public profile_fixture, public ::testing::WithParamInterface<odd_note> {};

TEST_P(odd_closed_note, is_passed_over_and_the_history_kept) {
    const fs::path file = profile_ / "history.sqlite";
    const fs::path note = profile_ / "history.sqlite.closed";
    const fs::path spare = folder_ / "spare";
    fs::create_directories(spare);
    make_history(profile_, folder_.path());
    std::error_code ignored;
    fs::remove(note, ignored);
    GetParam().make(note, spare);

    const auto result = run(playing_session(1));
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors.find("listening history"), std::string::npos) << result.errors;
    const history_contents history_now = read_history(file);
    EXPECT_EQ(history_now.integrity, "ok");
    EXPECT_EQ(history_now.rows.size(), 4u);
    if (fs::exists(spare / "elsewhere")) {
        EXPECT_EQ(entry_at(spare / "elsewhere"), "file kept");
    }
    if (fs::is_directory(note)) {
        EXPECT_EQ(entry_at(note / "inside"), "file kept");
    }
    EXPECT_EQ(kept_aside(profile_), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(cases, odd_closed_note, ::testing::ValuesIn(odd_notes),
                         testing::case_name{});

// A history of the third schema, where tracks were recordings: two tracks, one known from a file
// played here, the other's plays of the file and one imported without a file.
constexpr std::string_view third_schema = R"sql(
PRAGMA journal_mode = WAL;
CREATE TABLE tracks (id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, title TEXT, artist TEXT,
    album TEXT, recording_mbid TEXT);
CREATE TABLE track_paths (id INTEGER PRIMARY KEY, track_id INTEGER NOT NULL REFERENCES tracks (id),
    path TEXT NOT NULL, codec TEXT, bitrate INTEGER, sample_rate INTEGER, channels INTEGER,
    bits_per_sample INTEGER, length_seconds REAL);
CREATE INDEX track_paths_by_path ON track_paths (path);
CREATE TABLE plays (id INTEGER PRIMARY KEY, started_utc INTEGER NOT NULL,
    played_seconds REAL NOT NULL, counted INTEGER NOT NULL, stop_reason TEXT NOT NULL,
    start_command TEXT NOT NULL, track_id INTEGER REFERENCES tracks (id),
    path_id INTEGER REFERENCES track_paths (id), program_command TEXT NOT NULL, source TEXT);
CREATE INDEX plays_by_start ON plays (started_utc);
CREATE VIEW play_rows AS
    SELECT p.id, p.started_utc, p.played_seconds, p.counted, p.stop_reason, p.start_command,
           f.path AS track, t.title, t.artist, t.album, f.codec, f.bitrate, f.sample_rate,
           f.channels, f.bits_per_sample, f.length_seconds, p.program_command
    FROM plays p JOIN tracks t ON t.id = p.track_id JOIN track_paths f ON f.id = p.path_id;
INSERT INTO tracks VALUES (1, 'x' || char(31) || 'song' || char(31) || 'y', 'Song', 'X', 'Y', NULL);
INSERT INTO tracks VALUES (2, 'w' || char(31) || 'old' || char(31), 'Old', 'W', NULL, NULL);
INSERT INTO track_paths VALUES (1, 1, 'a', 'FLAC', 900, 44100, 2, 16, 60);
INSERT INTO track_paths VALUES (2, 2, 'o', NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO plays VALUES (1, 100, 60, 1, 'eof', 'play', 1, 1, 'run', NULL);
INSERT INTO plays VALUES (2, 200, 5, 0, 'user', 'next', 2, 2, 'shell', NULL);
INSERT INTO plays VALUES (3, 300, 60, 1, 'eof', 'play', 1, NULL, 'run', 'listenbrainz');
PRAGMA user_version = 3;
)sql";

// The columns of `table`, by name.
std::vector<std::string> columns_of(const fs::path& file, const std::string& table) {
    std::string error;
    std::vector<std::string> names;
    for (const auto& column : query_history(file, "PRAGMA table_info(" + table + ")", error))
        names.push_back(column.at("name"));
    EXPECT_EQ(error, "");
    return names;
}

// Brought up to date at the first play: every play kept as it was, with none passed over; a
// track takes its album's artist from the first play whose tags name one, and keeps it.
TEST_F(history_durability, of_the_third_schema_gains_passed_over_and_album_artists) {
    fs::create_directories(profile_);
    ASSERT_EQ(execute_sql(history(), std::string(third_schema)), "");
    const history_contents before = read_history(history());
    ASSERT_EQ(before.rows.size(), 2u);

    // A look reads it as the upgrade makes it, in memory: a play passed over none.
    const auto look =
        run_standin({"--profile", profile_.string(), "history", "--plays", "--format", "csv"},
                    folder_.path(), "look");
    EXPECT_EQ(look.status, 0) << look.errors;
    EXPECT_EQ(look.output,
              "started,seconds_played,time_played,counted,passed_over,artist,track,title,album,"
              "codec,source\r\n"
              "1970-01-01T00:05:00+00:00,60,0:01:00,1,0,X,,Song,Y,,listenbrainz\r\n"
              "1970-01-01T00:03:20+00:00,5,0:00:05,0,0,W,o,Old,,,\r\n"
              "1970-01-01T00:01:40+00:00,60,0:01:00,1,0,X,a,Song,Y,FLAC,\r\n");
    EXPECT_EQ(read_history(history()).version, 3);

    const std::string session = R"(clock 2026-01-01T00:00:00Z
track a artist=X title=Song album=Y "album artist=Z" length_seconds=1
track b artist=V title=New "album artist=U" length_seconds=1
track c artist=V title=Plain length_seconds=1
track a2 artist=X title=Song album=Y "album artist=Later" length_seconds=1
play a
wait 1
play b
wait 1
play c
wait 1
play a2
wait 1
play a
wait 1
)";
    const auto result = run(session);
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors.find("listening history"), std::string::npos) << result.errors;
    const history_contents upgraded = read_history(history());
    EXPECT_EQ(upgraded.error, "");
    EXPECT_EQ(upgraded.version, 4);
    ASSERT_EQ(upgraded.rows.size(), 7u);
    EXPECT_EQ(upgraded.rows[0], before.rows[0]);
    EXPECT_EQ(upgraded.rows[1], before.rows[1]);

    std::string error;
    const auto known_tracks =
        query_history(history(), "SELECT id, title, album_artist FROM tracks ORDER BY id", error);
    EXPECT_EQ(error, "");
    const std::vector<std::map<std::string, std::string>> expected_tracks = {
        {{"id", "1"}, {"title", "Song"}, {"album_artist", "Z"}},
        {{"id", "2"}, {"title", "Old"}, {"album_artist", ""}},
        {{"id", "3"}, {"title", "New"}, {"album_artist", "U"}},
        {{"id", "4"}, {"title", "Plain"}, {"album_artist", ""}},
    };
    EXPECT_EQ(known_tracks, expected_tracks);
    const auto plays = query_history(
        history(), "SELECT id, track_id, path_id, passed_over, source FROM plays ORDER BY id",
        error);
    EXPECT_EQ(error, "");
    // The file of a track played again in the session is the one it was played as before.
    const std::vector<std::map<std::string, std::string>> expected_plays = {
        {{"id", "1"}, {"track_id", "1"}, {"path_id", "1"}, {"passed_over", "0"}, {"source", ""}},
        {{"id", "2"}, {"track_id", "2"}, {"path_id", "2"}, {"passed_over", "0"}, {"source", ""}},
        {{"id", "3"},
         {"track_id", "1"},
         {"path_id", ""},
         {"passed_over", "0"},
         {"source", "listenbrainz"}},
        {{"id", "4"}, {"track_id", "1"}, {"path_id", "3"}, {"passed_over", "0"}, {"source", ""}},
        {{"id", "5"}, {"track_id", "3"}, {"path_id", "4"}, {"passed_over", "0"}, {"source", ""}},
        {{"id", "6"}, {"track_id", "4"}, {"path_id", "5"}, {"passed_over", "0"}, {"source", ""}},
        {{"id", "7"}, {"track_id", "1"}, {"path_id", "6"}, {"passed_over", "0"}, {"source", ""}},
        {{"id", "8"}, {"track_id", "1"}, {"path_id", "3"}, {"passed_over", "0"}, {"source", ""}},
    };
    EXPECT_EQ(plays, expected_plays);
}

// The step is one transaction: where its second change cannot be made (a history claiming the
// third schema whose tracks already have the column), the first is undone too, and the history
// is left at its version, every row kept; the session goes on without recording.
TEST_F(history_durability, of_the_third_schema_stays_as_it_was_when_its_step_fails) {
    fs::create_directories(profile_);
    ASSERT_EQ(execute_sql(history(), std::string(third_schema) +
                                         "ALTER TABLE tracks ADD COLUMN album_artist TEXT;"),
              "");
    const history_contents before = read_history(history());
    const auto plays_columns = columns_of(history(), "plays");
    const auto result = run(playing_session(1));
    EXPECT_NE(result.errors.find("cannot use the listening history "), std::string::npos)
        << result.errors;
    EXPECT_NE(result.errors.find("duplicate column name: album_artist"), std::string::npos)
        << result.errors;
    const history_contents after = read_history(history());
    EXPECT_EQ(after.version, 3);
    EXPECT_EQ(after.integrity, "ok");
    EXPECT_EQ(after.rows, before.rows);
    EXPECT_EQ(columns_of(history(), "plays"), plays_columns);
    EXPECT_EQ(kept_aside(profile_), std::vector<std::string>{});
}

// A real full disk, as for the store: a tmpfs of its own holds the profile, filled to the brim
// before a session that plays a track, and emptied again before one more.
TEST_F(history_durability, on_a_full_disk_loses_the_row_and_says_so_never_the_history) {
    const fs::path disk = folder_ / "disk";
    fs::create_directory(disk);
    const std::string script = R"(disk=$1 standin=$2 out=$3
mount -t tmpfs -o size=256k tallyscope "$disk" || exit 99
profile="$disk/profile"
"$standin" --profile "$profile" run "$out/three.script" 2>/dev/null || exit 98
dd if=/dev/zero of="$disk/filler" bs=1024 2>/dev/null
"$standin" --profile "$profile" run "$out/one.script" 2>"$out/full.stderr"
echo $? >"$out/full.status"
cp "$profile"/history.sqlite* "$out/"
ls "$profile" >"$out/listing"
rm "$disk/filler"
"$standin" --profile "$profile" run "$out/one.script" 2>"$out/freed.stderr"
echo $? >"$out/freed.status"
mkdir "$out/freed" && cp "$profile"/history.sqlite* "$out/freed/"
exit 0
)";
    folder_.write("three.script", playing_session(3));
    folder_.write("one.script", playing_session(1));
    const std::string command = "unshare --user --map-root-user --mount sh '" +
                                folder_.write("full_disk.sh", script).string() + "' '" +
                                disk.string() + "' '" TALLYSCOPE_STANDIN_PROGRAM "' '" +
                                folder_.path().string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127 || WEXITSTATUS(status) == 1 ||
        WEXITSTATUS(status) == 99)
        GTEST_SKIP() << "no mount namespace of the test's own here (unshare --user --mount)";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    auto text = [&](const std::string& name) {
        const byte_string bytes = read_bytes(folder_ / name);
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(text("full.status"), "1\n");
    const std::string errors = text("full.stderr");
    const bool lost_row =
        errors.find("host: the play of t0 is not in the listening history ") != std::string::npos;
    const bool none_recorded =
        errors.find("; no plays are recorded in this session\n") != std::string::npos;
    EXPECT_TRUE(lost_row || none_recorded) << errors;
    EXPECT_NE(errors.find("full"), std::string::npos) << errors;
    const history_contents full = read_history(folder_ / "history.sqlite");
    EXPECT_EQ(full.error, "");
    EXPECT_EQ(full.integrity, "ok");
    EXPECT_EQ(full.rows.size(), 3u);
    EXPECT_EQ(text("listing").find(".bad-"), std::string::npos) << text("listing");

    EXPECT_EQ(text("freed.status"), "0\n") << text("freed.stderr");
    const history_contents freed = read_history(folder_ / "freed" / "history.sqlite");
    EXPECT_EQ(freed.integrity, "ok");
    EXPECT_EQ(freed.rows.size(), 4u);
}

}  // namespace
}  // namespace tallyscope::durability
