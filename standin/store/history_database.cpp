#include "history_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <system_error>
#include <vector>

#include "history_failure.h"
#include "sqlite_statement.h"
#include "unicode_text.h"

namespace tallyscope::standin {

namespace fs = std::filesystem;

namespace {

// Step n takes the schema from version n to n + 1. A step is never changed once released: a
// later schema is a further step.
constexpr std::string_view schema_steps[] = {
    R"sql(
CREATE TABLE plays (
    id INTEGER PRIMARY KEY,
    started_utc INTEGER NOT NULL,
    played_seconds REAL NOT NULL,
    counted INTEGER NOT NULL,
    stop_reason TEXT NOT NULL,
    start_command TEXT NOT NULL,
    track TEXT NOT NULL,
    title TEXT,
    artist TEXT,
    album TEXT,
    codec TEXT,
    bitrate INTEGER,
    sample_rate INTEGER,
    channels INTEGER,
    bits_per_sample INTEGER,
    length_seconds REAL,
    program_command TEXT NOT NULL
);
CREATE INDEX plays_by_start ON plays (started_utc);
)sql",
    // A track's fields are kept once, in a table of their own, and a play is a row of a few
    // numbers: a million plays are read in a fraction of a second. The view shows the rows as the
    // first schema had them.
    R"sql(
CREATE TABLE tracks (
    id INTEGER PRIMARY KEY,
    track TEXT NOT NULL,
    title TEXT,
    artist TEXT,
    album TEXT,
    codec TEXT,
    bitrate INTEGER,
    sample_rate INTEGER,
    channels INTEGER,
    bits_per_sample INTEGER,
    length_seconds REAL
);
CREATE INDEX tracks_by_name ON tracks (track);
INSERT INTO tracks (track, title, artist, album, codec, bitrate, sample_rate, channels,
                    bits_per_sample, length_seconds)
    SELECT track, title, artist, album, codec, bitrate, sample_rate, channels, bits_per_sample,
           length_seconds
    FROM plays
    GROUP BY track, title, artist, album, codec, bitrate, sample_rate, channels, bits_per_sample,
             length_seconds
    ORDER BY MIN(id);
CREATE TABLE played (
    id INTEGER PRIMARY KEY,
    started_utc INTEGER NOT NULL,
    played_seconds REAL NOT NULL,
    counted INTEGER NOT NULL,
    stop_reason TEXT NOT NULL,
    start_command TEXT NOT NULL,
    track_id INTEGER NOT NULL REFERENCES tracks (id),
    program_command TEXT NOT NULL
);
INSERT INTO played
    SELECT p.id, p.started_utc, p.played_seconds, p.counted, p.stop_reason, p.start_command,
           (SELECT t.id FROM tracks t WHERE t.track = p.track AND t.title IS p.title
                AND t.artist IS p.artist AND t.album IS p.album AND t.codec IS p.codec
                AND t.bitrate IS p.bitrate AND t.sample_rate IS p.sample_rate
                AND t.channels IS p.channels AND t.bits_per_sample IS p.bits_per_sample
                AND t.length_seconds IS p.length_seconds),
           p.program_command
    FROM plays p;
DROP TABLE plays;
ALTER TABLE played RENAME TO plays;
CREATE INDEX plays_by_start ON plays (started_utc);
CREATE VIEW play_rows AS
    SELECT p.id, p.started_utc, p.played_seconds, p.counted, p.stop_reason, p.start_command,
           t.track, t.title, t.artist, t.album, t.codec, t.bitrate, t.sample_rate, t.channels,
           t.bits_per_sample, t.length_seconds, p.program_command
    FROM plays p JOIN tracks t ON t.id = p.track_id;
)sql",
    // A track is a recording, known by its key (recording_key()): the files of one recording at
    // other paths, or copied or encoded again, are one track. Each file a track was seen as is a
    // row of track_paths, and a play names the track and the file, or no file where it was not
    // played here; `source` says where a play that was not played here came from. The tracks of
    // the second schema become files of the same ids, and the first file of each key gives its
    // track the texts shown. The view shows the rows as the first schema had them.
    R"sql(
DROP VIEW play_rows;
ALTER TABLE tracks RENAME TO files;
CREATE TABLE tracks (
    id INTEGER PRIMARY KEY,
    key TEXT NOT NULL UNIQUE,
    title TEXT,
    artist TEXT,
    album TEXT,
    recording_mbid TEXT
);
INSERT OR IGNORE INTO tracks (key, title, artist, album)
    SELECT recording_key(NULL, artist, title, album, track), title, artist, album
    FROM files ORDER BY id;
CREATE TABLE track_paths (
    id INTEGER PRIMARY KEY,
    track_id INTEGER NOT NULL REFERENCES tracks (id),
    path TEXT NOT NULL,
    codec TEXT,
    bitrate INTEGER,
    sample_rate INTEGER,
    channels INTEGER,
    bits_per_sample INTEGER,
    length_seconds REAL
);
INSERT INTO track_paths
    SELECT f.id, t.id, f.track, f.codec, f.bitrate, f.sample_rate, f.channels, f.bits_per_sample,
           f.length_seconds
    FROM files f JOIN tracks t ON t.key = recording_key(NULL, f.artist, f.title, f.album, f.track);
CREATE INDEX track_paths_by_path ON track_paths (path);
CREATE TABLE played (
    id INTEGER PRIMARY KEY,
    started_utc INTEGER NOT NULL,
    played_seconds REAL NOT NULL,
    counted INTEGER NOT NULL,
    stop_reason TEXT NOT NULL,
    start_command TEXT NOT NULL,
    track_id INTEGER REFERENCES tracks (id),
    path_id INTEGER REFERENCES track_paths (id),
    program_command TEXT NOT NULL,
    source TEXT
);
INSERT INTO played
    SELECT p.id, p.started_utc, p.played_seconds, p.counted, p.stop_reason, p.start_command,
           f.track_id, p.track_id, p.program_command, NULL
    FROM plays p LEFT JOIN track_paths f ON f.id = p.track_id;
DROP TABLE plays;
DROP TABLE files;
ALTER TABLE played RENAME TO plays;
CREATE INDEX plays_by_start ON plays (started_utc);
CREATE VIEW play_rows AS
    SELECT p.id, p.started_utc, p.played_seconds, p.counted, p.stop_reason, p.start_command,
           f.path AS track, t.title, t.artist, t.album, f.codec, f.bitrate, f.sample_rate,
           f.channels, f.bits_per_sample, f.length_seconds, p.program_command
    FROM plays p JOIN tracks t ON t.id = p.track_id JOIN track_paths f ON f.id = p.path_id;
)sql",
    // A play says how many tracks a followed player changed to and from faster than a play can
    // be while it played (passed over, merged into it), and a track its album's artist where its
    // tags name one. Plays and tracks from before hold none.
    R"sql(
ALTER TABLE plays ADD COLUMN passed_over INTEGER NOT NULL DEFAULT 0;
ALTER TABLE tracks ADD COLUMN album_artist TEXT;
)sql",
};

// The schema whose step made tracks recordings.
constexpr std::int64_t recordings_version = 3;

// The separator of a key's texts: a control character that folded_text() keeps and no tag holds.
constexpr std::string_view key_separator = "\x1f";

// recording_key(mbid, artist, title, album, path) in SQL.
void recording_key_function(sqlite3_context* context, int, sqlite3_value** values) {
    auto text = [&](int i) -> std::optional<std::string_view> {
        if (sqlite3_value_type(values[i]) == SQLITE_NULL) return std::nullopt;
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(values[i]));
        return std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(values[i])));
    };
    const std::string key = recording_key(text(0), text(1), text(2), text(3), text(4).value_or(""));
    sqlite3_result_text(context, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

constexpr std::string_view find_track_sql =
    "SELECT id, album_artist IS NULL FROM tracks WHERE key = ?1";
constexpr std::string_view insert_track_sql =
    "INSERT INTO tracks (key, title, artist, album, recording_mbid, album_artist) VALUES (?1, ?2, "
    "?3, ?4, ?5, ?6)";
// A track known before its tags named its album's artist takes the artist from the first play
// that names one.
constexpr std::string_view give_album_artist_sql =
    "UPDATE tracks SET album_artist = ?2 WHERE id = ?1";
constexpr std::string_view find_path_sql =
    "SELECT id FROM track_paths WHERE path = ?1 AND track_id = ?2 AND codec IS ?3 AND bitrate IS "
    "?4 AND sample_rate IS ?5 AND channels IS ?6 AND bits_per_sample IS ?7 AND length_seconds IS "
    "?8";
constexpr std::string_view insert_path_sql =
    "INSERT INTO track_paths (path, track_id, codec, bitrate, sample_rate, channels, "
    "bits_per_sample, length_seconds) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
constexpr std::string_view insert_play_sql =
    "INSERT INTO plays (started_utc, played_seconds, counted, stop_reason, start_command, "
    "track_id, path_id, program_command, passed_over, source) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
    "?8, ?9, ?10)";

// A play of the track that started in the same second, which an import does not add again.
constexpr std::string_view find_play_sql =
    "SELECT 1 FROM plays WHERE started_utc = ?1 AND track_id = ?2 LIMIT 1";

constexpr int log_pages = 10000;

// SQLite's companions of a database file.
constexpr std::string_view companion_suffixes[] = {"-wal", "-shm"};

fs::path with_suffix(const fs::path& file, std::string_view suffix) {
    auto result = file;
    result += std::string(suffix);
    return result;
}

// The functions that the schema steps call.
void add_functions(sqlite3* database) {
    sqlite3_create_function_v2(database, "recording_key", 5,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                               recording_key_function, nullptr, nullptr, nullptr);
}

bool exists_unfollowed(const fs::path& file) {
    std::error_code error;
    return fs::symlink_status(file, error).type() != fs::file_type::not_found && !error;
}

// The file as an SQLite URI, without parameters: its absolute path after an empty authority, the
// characters that a URI gives a meaning of its own written as %HH.
std::string file_uri(const fs::path& file) {
    std::string uri = "file://";
    std::error_code error;
    const fs::path whole = fs::absolute(file, error);
    for (const char c : (error ? file : whole).string()) {
        if (c == '%' || c == '?' || c == '#') {
            constexpr char digits[] = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(c);
            uri += {'%', digits[byte >> 4], digits[byte & 15]};
        } else {
            uri += c;
        }
    }
    return uri;
}

}  // namespace

struct history_database::statements {
    explicit statements(sqlite3* database)
        : find_track(database, find_track_sql),
          insert_track(database, insert_track_sql),
          find_path(database, find_path_sql),
          insert_path(database, insert_path_sql),
          insert_play(database, insert_play_sql),
          give_album_artist(database, give_album_artist_sql),
          find_play(database, find_play_sql),
          begin(database, "BEGIN IMMEDIATE"),
          commit(database, "COMMIT") {}
    sqlite_statement find_track, insert_track, find_path, insert_path, insert_play,
        give_album_artist, find_play, begin, commit;
};

namespace {

// The file's path and fields as parameters 1 to 8, its track's id as parameter 2.
void bind_path(sqlite_statement& statement, const history_row& row, std::int64_t track_id) {
    statement.bind(1, std::string_view(row.track));
    statement.bind(2, track_id);
    statement.bind(3, row.codec);
    statement.bind(4, row.bitrate);
    statement.bind(5, row.sample_rate);
    statement.bind(6, row.channels);
    statement.bind(7, row.bits_per_sample);
    statement.bind(8, row.length_seconds);
}

// The id of the row that `find` finds after `bind`, else of the row that `insert` adds after it.
template <class Bind>
std::int64_t found_or_added(sqlite3* database, sqlite_statement& find, sqlite_statement& insert,
                            Bind bind) {
    bind(find);
    const bool known = find.step();
    const std::int64_t id = known ? find.integer(0) : 0;
    find.reset();
    if (known) return id;
    bind(insert);
    insert.run();
    return sqlite3_last_insert_rowid(database);
}

}  // namespace

std::string recording_key(std::optional<std::string_view> recording_mbid,
                          std::optional<std::string_view> artist,
                          std::optional<std::string_view> title,
                          std::optional<std::string_view> album, std::string_view path) {
    if (recording_mbid) {
        std::string mbid = folded_text(*recording_mbid);
        if (!mbid.empty()) return mbid;
    }
    std::string shown_title = title ? folded_text(*title) : std::string();
    if (shown_title.empty()) shown_title = folded_text(path);
    return folded_text(artist.value_or("")) + std::string(key_separator) + shown_title +
           std::string(key_separator) + folded_text(album.value_or(""));
}

int history_database::schema_version() noexcept {
    return static_cast<int>(std::size(schema_steps));
}

history_database::history_database(const fs::path& profile) : file_(profile / file_name) {}

history_database::~history_database() { close(); }

void history_database::close() noexcept {
    statements_.reset();
    if (database_) sqlite3_close(database_);
    database_ = nullptr;
}

void history_database::check_file_kinds() const {
    for (const std::string_view suffix :
         {std::string_view(), companion_suffixes[0], companion_suffixes[1]}) {
        const fs::path file = with_suffix(file_, suffix);
        // "it is a folder", "its -wal file is a folder"
        const std::string it = suffix.empty() ? "it is" : "its " + std::string(suffix) + " file is";
        std::error_code error;
        const auto status = fs::symlink_status(file, error);
        if (error && status.type() != fs::file_type::not_found)
            throw history_error(history_error::kind::failed, error.message());
        switch (status.type()) {
            case fs::file_type::not_found:
            case fs::file_type::regular:
                continue;
            case fs::file_type::symlink:
                throw history_error(
                    history_error::kind::unusable,
                    it + " a symbolic link, and a database is kept in a file of its own");
            case fs::file_type::directory:
                throw history_error(history_error::kind::unusable, it + " a folder");
            default:
                throw history_error(history_error::kind::unusable, it + " not a regular file");
        }
    }
}

void history_database::open_connection(const std::string& name, int flags,
                                       history_error::kind failing) {
    close();
    const int code =
        sqlite3_open_v2(name.c_str(), &database_, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (code != SQLITE_OK) {
        const int system_error = database_ ? sqlite3_system_errno(database_) : 0;
        std::string text = database_ ? sqlite3_errmsg(database_) : sqlite3_errstr(code);
        if (system_error) text = std::generic_category().message(system_error);
        close();
        throw history_error(
            (code & 0xff) == SQLITE_CANTOPEN ? failing : history_error::kind::failed,
            "cannot open it: " + text);
    }
    sqlite3_extended_result_codes(database_, 1);
    add_functions(database_);
    // Another program reading the history holds its lock only for moments.
    sqlite3_busy_timeout(database_, 5000);
}

std::int64_t history_database::checked_version() const {
    const auto version = first_integer(database_, "PRAGMA user_version");
    const std::string has = "its schema has version " + std::to_string(version);
    if (version < 0)
        throw history_error(history_error::kind::unusable, has + ", which no standin writes");
    if (version > schema_version())
        throw history_error(
            history_error::kind::unusable,
            has + ", newer than this standin knows (" + std::to_string(schema_version()) + ")");
    return version;
}

void history_database::copy_into_memory() {
    sqlite3* copy = nullptr;
    const int opened = sqlite3_open_v2(":memory:", &copy, SQLITE_OPEN_READWRITE, nullptr);
    if (opened != SQLITE_OK) {
        sqlite3_close(copy);
        check_sqlite(nullptr, opened);
    }
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", database_, "main");
    if (!backup) {
        const sqlite_error failure(sqlite3_extended_errcode(copy), sqlite3_errmsg(copy));
        sqlite3_close(copy);
        throw failure;
    }
    sqlite3_backup_step(backup, -1);
    const int code = sqlite3_backup_finish(backup);
    if (code != SQLITE_OK) {
        const sqlite_error failure(code, sqlite3_errstr(code));
        sqlite3_close(copy);
        throw failure;
    }
    close();
    database_ = copy;
    sqlite3_extended_result_codes(database_, 1);
    add_functions(database_);
}

void history_database::upgrade_schema(std::int64_t version) {
    if (version > 0) {
        std::string verdict = first_text(database_, "PRAGMA quick_check(1)");
        if (verdict != "ok") {
            // SQLite names the database on a line of its own before what is wrong with it.
            std::replace(verdict.begin(), verdict.end(), '\n', ' ');
            throw history_error(history_error::kind::unusable, "damaged: " + verdict);
        }
    }
    merged_tracks_.reset();
    for (auto step = version; step < schema_version(); ++step) {
        execute_sql(database_, "BEGIN IMMEDIATE");
        try {
            execute_sql(database_, std::string(schema_steps[step]) +
                                       "PRAGMA user_version = " + std::to_string(step + 1) + ";");
            // The paths that became one track with another's, in a history that had tracks.
            if (step + 1 == recordings_version &&
                first_integer(database_, "SELECT count(*) FROM track_paths") > 0)
                merged_tracks_ = first_integer(
                    database_,
                    "SELECT (SELECT count(*) FROM (SELECT DISTINCT track_id, path FROM "
                    "track_paths)) - (SELECT count(DISTINCT track_id) FROM track_paths)");
            execute_sql(database_, "COMMIT");
        } catch (const sqlite_error&) {
            sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

void history_database::open_for_writing() {
    std::error_code error;
    fs::create_directories(file_.parent_path(), error);
    if (error)
        throw history_error(
            history_error::kind::failed,
            "cannot create the folder " + file_.parent_path().string() + ": " + error.message());
    check_file_kinds();
    open_connection(file_.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    history_error::kind::unusable);
    try {
        // Nothing is changed before the version shows that the schema is one this program knows.
        const auto version = checked_version();
        first_text(database_, "PRAGMA journal_mode = WAL");
        // A row is in the log when its transaction ends, and the log reaches the disk before it
        // is copied into the database: a killed program loses nothing that was committed, a
        // machine that stops loses at most the last rows, and neither damages the database.
        execute_sql(database_, "PRAGMA synchronous = NORMAL");
        // The log is copied into the database when it holds this many pages (about 40 MB), and
        // at the close: each copy waits for the disk twice, which a session of many short plays
        // would otherwise wait for every few hundred rows.
        execute_sql(database_, "PRAGMA wal_autocheckpoint = " + std::to_string(log_pages));
        upgrade_schema(version);
        statements_ = std::make_unique<statements>(database_);
    } catch (const sqlite_error& failure) {
        close();
        throw as_history_error(failure);
    } catch (const history_error&) {
        close();
        throw;
    }
}

bool history_database::open_for_reading() {
    check_file_kinds();
    if (!exists_unfollowed(file_)) return false;
    // A look reads on one thread: its connection takes no lock of its own for each value read.
    // Without a log the file is the whole database, and SQLite is told that nothing changes it:
    // it then makes no log and no index of it, takes no lock, and reads in a folder it may not
    // write. With a log, a writer runs or was killed: the log is read through its index, which
    // is read and never written.
    const bool logged = exists_unfollowed(with_suffix(file_, companion_suffixes[0]));
    if (logged && !exists_unfollowed(with_suffix(file_, companion_suffixes[1])))
        throw history_error(history_error::kind::failed,
                            "its log (-wal) has no index (-shm) beside it, which a look does not "
                            "make; the next command that plays takes the log in");
    open_connection(file_uri(file_) + (logged ? "?mode=ro&readonly_shm=1" : "?mode=ro&immutable=1"),
                    SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                    history_error::kind::failed);
    try {
        // A database that was created but given no schema yet holds nothing; one of an earlier
        // schema is brought up to date, as the next play would, but in memory.
        const auto version = checked_version();
        if (version == 0) {
            close();
            return false;
        }
        if (version < schema_version()) {
            copy_into_memory();
            upgrade_schema(version);
        }
    } catch (const sqlite_error& failure) {
        close();
        throw as_history_error(failure);
    } catch (const history_error&) {
        close();
        throw;
    }
    return true;
}

void history_database::open_empty() {
    open_connection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY,
                    history_error::kind::failed);
    try {
        upgrade_schema(0);
    } catch (const sqlite_error& failure) {
        close();
        throw as_history_error(failure);
    }
}

std::int64_t history_database::track_of(const history_row& row) {
    statements& run = *statements_;
    const std::string key =
        recording_key(row.recording_mbid, row.artist, row.title, row.album, row.track);
    run.find_track.bind(1, std::string_view(key));
    const bool known = run.find_track.step();
    const std::int64_t track_id = known ? run.find_track.integer(0) : 0;
    const bool lacks_album_artist = known && run.find_track.integer(1) != 0;
    run.find_track.reset();
    if (known) {
        if (lacks_album_artist && row.album_artist) {
            run.give_album_artist.bind(1, track_id);
            run.give_album_artist.bind(2, row.album_artist);
            run.give_album_artist.run();
        }
        return track_id;
    }
    auto& insert = run.insert_track;
    insert.bind(1, std::string_view(key));
    insert.bind(2, row.title);
    insert.bind(3, row.artist);
    insert.bind(4, row.album);
    insert.bind(5, row.recording_mbid);
    insert.bind(6, row.album_artist);
    insert.run();
    return sqlite3_last_insert_rowid(database_);
}

void history_database::add_play(const history_row& row, std::int64_t track_id,
                                std::optional<std::int64_t> path_id) {
    auto& insert = statements_->insert_play;
    insert.bind(1, row.started_utc);
    insert.bind(2, row.played_seconds);
    insert.bind(3, std::int64_t{row.counted});
    insert.bind(4, std::string_view(row.stop_reason));
    insert.bind(5, std::string_view(row.start_command));
    insert.bind(6, track_id);
    insert.bind(7, path_id);
    insert.bind(8, std::string_view(row.program_command));
    insert.bind(9, row.passed_over);
    insert.bind(10, row.source);
    insert.run();
}

void history_database::abandon_transaction() noexcept {
    statements& run = *statements_;
    for (auto* statement :
         {&run.find_track, &run.insert_track, &run.find_path, &run.insert_path, &run.insert_play,
          &run.give_album_artist, &run.find_play, &run.begin, &run.commit})
        statement->reset();
    if (!sqlite3_get_autocommit(database_))
        sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void history_database::append(std::span<const history_row> rows) {
    if (!statements_) throw history_error(history_error::kind::failed, "it is not open");
    statements& run = *statements_;
    try {
        // All the rows or none: one transaction, one commit.
        run.begin.run();
        for (const history_row& row : rows) {
            const std::int64_t track_id = track_of(row);
            const std::int64_t path_id = found_or_added(
                database_, run.find_path, run.insert_path,
                [&](sqlite_statement& statement) { bind_path(statement, row, track_id); });
            add_play(row, track_id, path_id);
        }
        run.commit.run();
    } catch (const sqlite_error& failure) {
        abandon_transaction();
        throw as_history_error(failure);
    }
}

imported_plays history_database::import(const std::function<void(const play_taker&)>& read) {
    if (!statements_) throw history_error(history_error::kind::failed, "it is not open");
    statements& run = *statements_;
    imported_plays counts;
    try {
        run.begin.run();
        read([&](const history_row& row) {
            const std::int64_t track_id = track_of(row);
            run.find_play.bind(1, row.started_utc);
            run.find_play.bind(2, track_id);
            const bool present = run.find_play.step();
            run.find_play.reset();
            if (present) {
                ++counts.present;
                return;
            }
            add_play(row, track_id, std::nullopt);
            ++counts.added;
        });
        run.commit.run();
    } catch (const sqlite_error& failure) {
        abandon_transaction();
        throw as_history_error(failure);
    } catch (...) {
        abandon_transaction();
        throw;
    }
    return counts;
}

fs::path history_database::keep_aside() {
    close();
    for (unsigned n = 1;; ++n) {
        const auto aside = with_suffix(file_, ".bad-" + std::to_string(n));
        bool taken = exists_unfollowed(aside);
        for (const auto suffix : companion_suffixes)
            taken = taken || exists_unfollowed(with_suffix(aside, suffix));
        if (taken) continue;
        // The companions go first and come back when the database cannot follow them: a new
        // database must never meet the old one's log.
        std::vector<std::string_view> moved;
        std::error_code error;
        for (const auto suffix : companion_suffixes) {
            if (!exists_unfollowed(with_suffix(file_, suffix))) continue;
            fs::rename(with_suffix(file_, suffix), with_suffix(aside, suffix), error);
            if (error) break;
            moved.push_back(suffix);
        }
        // Companions without a database are kept aside all the same.
        if (!error && exists_unfollowed(file_)) fs::rename(file_, aside, error);
        if (error) {
            std::error_code ignored;
            for (const auto suffix : moved)
                fs::rename(with_suffix(aside, suffix), with_suffix(file_, suffix), ignored);
            throw history_error(history_error::kind::failed, error.message());
        }
        return aside;
    }
}

}  // namespace tallyscope::standin
