#include "history_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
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

// A track by its key, with whether it lacks an album artist, and the id of its file of the path
// and fields ?2 to ?8 where it has one: a play of a file played before is one look-up.
constexpr std::string_view find_track_sql =
    "SELECT t.id, t.album_artist IS NULL, f.id FROM tracks t LEFT JOIN track_paths f ON f.path = "
    "?2 AND f.track_id = t.id AND f.codec IS ?3 AND f.bitrate IS ?4 AND f.sample_rate IS ?5 AND "
    "f.channels IS ?6 AND f.bits_per_sample IS ?7 AND f.length_seconds IS ?8 WHERE t.key = ?1 "
    "LIMIT 1";
constexpr std::string_view insert_track_sql =
    "INSERT INTO tracks (key, title, artist, album, recording_mbid, album_artist) VALUES (?1, ?2, "
    "?3, ?4, ?5, ?6)";
// The same where a track of the key may be there already, which is then left as it is; and the
// track of a key, with whether it lacks an album artist.
constexpr std::string_view insert_new_track_sql =
    "INSERT INTO tracks (key, title, artist, album, recording_mbid, album_artist) VALUES (?1, ?2, "
    "?3, ?4, ?5, ?6) ON CONFLICT (key) DO NOTHING";
constexpr std::string_view track_of_key_sql =
    "SELECT id, album_artist IS NULL FROM tracks WHERE key = ?1";
// A track known before its tags named its album's artist takes the artist from the first play
// that names one.
constexpr std::string_view give_album_artist_sql =
    "UPDATE tracks SET album_artist = ?2 WHERE id = ?1";
constexpr std::string_view insert_path_sql =
    "INSERT INTO track_paths (track_id, path, codec, bitrate, sample_rate, channels, "
    "bits_per_sample, length_seconds) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
// Plays go in by groups of this many, one statement each (a statement's own cost is about what
// a row's is), and the rest one by one.
constexpr std::size_t plays_per_insert = 32;
constexpr int play_parameters = 10;
std::string insert_plays_sql(std::size_t plays) {
    std::string sql =
        "INSERT INTO plays (started_utc, played_seconds, counted, stop_reason, start_command, "
        "track_id, path_id, program_command, passed_over, source) VALUES ";
    for (std::size_t play = 0; play < plays; ++play)
        sql += std::string(play == 0 ? "" : ", ") + "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    return sql;
}

// A play of the track that started in the same second, which an import does not add again.
constexpr std::string_view find_play_sql =
    "SELECT 1 FROM plays WHERE started_utc = ?1 AND track_id = ?2 LIMIT 1";

constexpr int log_pages = 10000;
// The log is kept between sessions, so that a session waits for no copy of it into the database
// (two syncs) and no new log (two more: its header and its folder): it is taken in and emptied at
// a close only once it is larger than this, which bounds what each opening reads of it to find its
// pages (about a millisecond a megabyte).
constexpr std::uintmax_t kept_log_bytes = 4 << 20;

// SQLite's companions of a database file.
constexpr std::string_view companion_suffixes[] = {"-wal", "-shm"};
// A connection is used by one thread at a time (the journal's writer, or a command's own): SQLite
// need not lock it at every call. A link is never followed to a database.
constexpr int connection_flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;

// The note that a writer closed the database whole, and how the file was then.
constexpr std::string_view closed_note_suffix = ".closed";

fs::path with_suffix(const fs::path& file, std::string_view suffix) {
    auto result = file;
    result += std::string(suffix);
    return result;
}

// What every connection to a history is given: extended result codes, the functions that the
// schema steps call, and a check of each page's cells as SQLite reads the page. Without that check
// SQLite can read a damaged page's cells past the page, so that what it then says about the same
// file depends on what its memory held before.
void set_up_connection(sqlite3* database) {
    sqlite3_extended_result_codes(database, 1);
    sqlite3_create_function_v2(database, "recording_key", 5,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                               recording_key_function, nullptr, nullptr, nullptr);
    sqlite3_exec(database, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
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

// What any change of the file changes too, whoever makes it (a write, a truncation, another
// file in its place): its device, inode, size and times of modification and change, to the
// nanosecond; "-" when there is none, none when it is no regular file.
std::optional<std::string> file_stamp(const fs::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) {
        if (errno == ENOENT) return "- ";
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) return std::nullopt;
    std::string stamp;
    for (const auto number :
         {static_cast<long long>(status.st_dev), static_cast<long long>(status.st_ino),
          static_cast<long long>(status.st_size), static_cast<long long>(status.st_mtim.tv_sec),
          static_cast<long long>(status.st_mtim.tv_nsec),
          static_cast<long long>(status.st_ctim.tv_sec),
          static_cast<long long>(status.st_ctim.tv_nsec)})
        stamp += std::to_string(number) + " ";
    return stamp;
}

// The stamps of the database and of its companions, one line each; none when one is no regular
// file, or the database is missing.
std::optional<std::string> history_stamp(const fs::path& file) {
    std::string stamp;
    for (const std::string_view suffix :
         {std::string_view(), companion_suffixes[0], companion_suffixes[1]}) {
        const auto part = file_stamp(with_suffix(file, suffix));
        if (!part || (suffix.empty() && *part == "- ")) return std::nullopt;
        stamp += *part + "\n";
    }
    return stamp;
}

// The note's text where it is a small regular file; none otherwise.
std::optional<std::string> read_note(const fs::path& note) {
    constexpr std::size_t most = 256;
    const int descriptor = ::open(note.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    struct stat status {};
    std::optional<std::string> text;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::size_t>(status.st_size) <= most) {
        std::string bytes(most, '\0');
        const auto got = ::read(descriptor, bytes.data(), bytes.size());
        if (got >= 0) text = bytes.substr(0, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return text;
}

// Writes the note anew; a note that cannot be written is no note.
void write_note(const fs::path& note, const std::string& text) {
    const int descriptor =
        ::open(note.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0) return;
    const bool whole =
        ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(descriptor);
    std::error_code ignored;
    if (!whole) fs::remove(note, ignored);
}

}  // namespace

struct history_database::statements {
    explicit statements(sqlite3* database)
        : find_track(database, find_track_sql),
          insert_track(database, insert_track_sql),
          insert_new_track(database, insert_new_track_sql),
          track_of_key(database, track_of_key_sql),
          insert_path(database, insert_path_sql),
          insert_play(database, insert_plays_sql(1)),
          insert_plays(database, insert_plays_sql(plays_per_insert)),
          give_album_artist(database, give_album_artist_sql),
          find_play(database, find_play_sql),
          begin(database, "BEGIN IMMEDIATE"),
          commit(database, "COMMIT") {}
    sqlite_statement find_track, insert_track, insert_new_track, track_of_key, insert_path,
        insert_play, insert_plays, give_album_artist, find_play, begin, commit;
};

// The files of the history that this connection has seen, read at its opening or added by it,
// so that a play of a file known before needs no look-up in the database. A file is known by a
// fingerprint of its path, its track's key and its fields (a 64-bit hash, whose collisions are
// far rarer than a disk's errors). Only what the database holds is kept, and while every file it
// holds that a play of this program could be is kept (`whole`), a file not found here is a new
// file; after a rolled-back transaction it is looked up there.
struct history_database::known_files {
    struct ids {
        std::int64_t path_id, track_id;
        // Whether the track had no album artist when the file became known.
        bool lacked_album_artist;
    };
    std::unordered_map<std::uint64_t, ids> by_fingerprint;
    // The tracks that took an album artist from a play since.
    std::unordered_set<std::int64_t> given_album_artist;
    bool whole = true;

    void clear() {
        by_fingerprint.clear();
        given_album_artist.clear();
        whole = false;
    }

    static std::uint64_t mixed(std::uint64_t seed, std::uint64_t value) {
        return seed ^ (value + 0x9e3779b97f4a7c15 + (seed << 6) + (seed >> 2));
    }
    static std::uint64_t text_hash(std::string_view text) {
        return std::hash<std::string_view>()(text);
    }
    // The fingerprint of the file at `path` of the track whose key has `key_hash`, with these
    // fields.
    static std::uint64_t fingerprint(std::string_view path, std::uint64_t key_hash,
                                     const std::optional<std::string_view>& codec,
                                     const std::optional<std::int64_t> (&numbers)[4],
                                     const std::optional<double>& length_seconds) {
        std::uint64_t print = mixed(text_hash(path), key_hash);
        print = mixed(print, codec ? mixed(1, text_hash(*codec)) : 0);
        for (const auto& number : numbers)
            print = mixed(print, number ? mixed(1, static_cast<std::uint64_t>(*number)) : 0);
        std::uint64_t length_bits = 0;
        if (length_seconds) std::memcpy(&length_bits, &*length_seconds, sizeof length_bits);
        return mixed(print, length_seconds ? mixed(1, length_bits) : 0);
    }
    static std::uint64_t fingerprint(const history_row& row, std::string_view key) {
        const std::optional<std::int64_t> numbers[] = {row.bitrate, row.sample_rate, row.channels,
                                                       row.bits_per_sample};
        std::optional<std::string_view> codec;
        if (row.codec) codec = *row.codec;
        return fingerprint(row.track, text_hash(key), codec, numbers, row.length_seconds);
    }
};

namespace {

// Each file with its track, the file's fingerprint (known_fingerprint(), none where a value is of
// a type that this program does not write) and whether its track lacks an album artist.
constexpr std::string_view known_files_sql =
    "SELECT f.id, f.track_id, known_fingerprint(f.path, t.key, f.codec, f.bitrate, f.sample_rate, "
    "f.channels, f.bits_per_sample, f.length_seconds), t.album_artist IS NULL FROM track_paths f "
    "JOIN tracks t ON t.id = f.track_id";

// The track of `key` and the row's texts as parameters 1 to 6 of an insert into the tracks.
void bind_track(sqlite_statement& insert, std::string_view key, const history_row& row) {
    insert.bind_lasting(1, key);
    insert.bind_lasting(2, row.title);
    insert.bind_lasting(3, row.artist);
    insert.bind_lasting(4, row.album);
    insert.bind_lasting(5, row.recording_mbid);
    insert.bind_lasting(6, row.album_artist);
}

// The file's path and fields as parameters 2 to 8.
void bind_file(sqlite_statement& statement, const history_row& row) {
    statement.bind_lasting(2, std::string_view(row.track));
    statement.bind_lasting(3, row.codec);
    statement.bind(4, row.bitrate);
    statement.bind(5, row.sample_rate);
    statement.bind(6, row.channels);
    statement.bind(7, row.bits_per_sample);
    statement.bind(8, row.length_seconds);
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
    known_.reset();
    if (database_) sqlite3_close(database_);
    database_ = nullptr;
}

void history_database::finish() noexcept {
    if (!statements_ || adding()) return close();
    statements_.reset();
    known_.reset();
    // A log grown large is taken in and emptied. A look reading meanwhile keeps the checkpoint
    // from ending, which leaves the log for a later close: the program's end does not wait for it.
    std::error_code error;
    const auto log_bytes = fs::file_size(with_suffix(file_, companion_suffixes[0]), error);
    if (!error && log_bytes > kept_log_bytes) {
        sqlite3_busy_timeout(database_, 0);
        sqlite3_wal_checkpoint_v2(database_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    const int closed = sqlite3_close(database_);
    database_ = nullptr;
    if (closed != SQLITE_OK) return;
    try {
        if (const auto stamp = history_stamp(file_))
            write_note(with_suffix(file_, closed_note_suffix), *stamp);
    } catch (const std::exception&) {
        // No note: the next opening checks the database.
    }
}

bool history_database::left_whole() {
    const fs::path note = with_suffix(file_, closed_note_suffix);
    const auto noted = read_note(note);
    std::error_code ignored;
    fs::remove(note, ignored);
    return noted && noted == history_stamp(file_);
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
    const int code = sqlite3_open_v2(name.c_str(), &database_, flags | connection_flags, nullptr);
    if (code != SQLITE_OK) {
        const int system_error = database_ ? sqlite3_system_errno(database_) : 0;
        std::string text = database_ ? sqlite3_errmsg(database_) : sqlite3_errstr(code);
        if (system_error) text = std::generic_category().message(system_error);
        close();
        throw history_error(
            (code & 0xff) == SQLITE_CANTOPEN ? failing : history_error::kind::failed,
            "cannot open it: " + text);
    }
    set_up_connection(database_);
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
    const int opened =
        sqlite3_open_v2(":memory:", &copy, SQLITE_OPEN_READWRITE | connection_flags, nullptr);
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
    set_up_connection(database_);
}

void history_database::check_integrity() const {
    std::string verdict = first_text(database_, "PRAGMA quick_check(1)");
    if (verdict != "ok") {
        // SQLite names the database on a line of its own before what is wrong with it.
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        throw history_error(history_error::kind::unusable, "damaged: " + verdict);
    }
}

void history_database::upgrade_schema(std::int64_t version, bool check) {
    if (version > 0 && check) check_integrity();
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
    // Before the connection: SQLite may change the file as it opens it.
    const bool whole = left_whole();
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
        // The log is copied into the database when it holds this many pages (about 40 MB): each
        // copy waits for the disk twice, which a session of many short plays would otherwise wait
        // for every few hundred rows.
        execute_sql(database_, "PRAGMA wal_autocheckpoint = " + std::to_string(log_pages));
        upgrade_schema(version, !whole);
        // Once the database is known good, what a close does with the log is finish()'s choice
        // (kept_log_bytes); a database found unusable before is closed as SQLite closes it, its
        // companions taken in and removed, so that it is kept aside as it was.
        sqlite3_db_config(database_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        statements_ = std::make_unique<statements>(database_);
        read_known_files();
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
    // write. With a log (a writer runs, was killed, or closed and kept it for the next), the log
    // is read with its index, which is read and never written.
    const bool logged = exists_unfollowed(with_suffix(file_, companion_suffixes[0]));
    if (logged && !exists_unfollowed(with_suffix(file_, companion_suffixes[1])))
        throw history_error(history_error::kind::failed,
                            "its log (-wal) has no index (-shm) beside it, which a look does not "
                            "make; the next command that plays makes it again");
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
            // The file is checked as it is, before its pages are copied.
            check_integrity();
            copy_into_memory();
            upgrade_schema(version, false);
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
        upgrade_schema(0, false);
    } catch (const sqlite_error& failure) {
        close();
        throw as_history_error(failure);
    }
}

template <class Step>
void history_database::in_transaction(Step step) {
    if (!statements_) throw history_error(history_error::kind::failed, "it is not open");
    try {
        step(*statements_);
    } catch (const sqlite_error& failure) {
        abandon_transaction();
        throw as_history_error(failure);
    }
}

void history_database::read_known_files() {
    known_ = std::make_unique<known_files>();
    // The fingerprint is taken where SQLite reads the row: each value is looked at once, and the
    // tracks' keys need no table of their own here.
    const auto fingerprint = [](sqlite3_context* context, int, sqlite3_value** values) {
        auto text = [&](int i) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(values[i]));
            return std::string_view(bytes,
                                    static_cast<std::size_t>(sqlite3_value_bytes(values[i])));
        };
        auto type = [&](int i) { return sqlite3_value_type(values[i]); };
        if (type(0) != SQLITE_TEXT || type(1) != SQLITE_TEXT ||
            (type(2) != SQLITE_NULL && type(2) != SQLITE_TEXT) ||
            (type(7) != SQLITE_NULL && type(7) != SQLITE_FLOAT))
            return sqlite3_result_null(context);
        std::optional<std::int64_t> numbers[4];
        for (int i = 3; i <= 6; ++i) {
            if (type(i) == SQLITE_INTEGER)
                numbers[i - 3] = sqlite3_value_int64(values[i]);
            else if (type(i) != SQLITE_NULL)
                return sqlite3_result_null(context);
        }
        std::optional<std::string_view> codec;
        if (type(2) == SQLITE_TEXT) codec = text(2);
        std::optional<double> length;
        if (type(7) == SQLITE_FLOAT) length = sqlite3_value_double(values[7]);
        const std::uint64_t print = known_files::fingerprint(
            text(0), known_files::text_hash(text(1)), codec, numbers, length);
        sqlite3_result_int64(context, static_cast<std::int64_t>(print));
    };
    check_sqlite(database_,
                 sqlite3_create_function_v2(database_, "known_fingerprint", 8,
                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                            nullptr, fingerprint, nullptr, nullptr, nullptr));
    sqlite_statement files(database_, known_files_sql);
    while (files.step()) {
        // Values of types this program does not write match none of its plays.
        if (files.is_null(2)) continue;
        known_->by_fingerprint.emplace(
            static_cast<std::uint64_t>(files.integer(2)),
            known_files::ids{files.integer(0), files.integer(1), files.integer(3) != 0});
    }
}

bool history_database::adding() const noexcept {
    return database_ && !sqlite3_get_autocommit(database_);
}

void history_database::begin_rows() {
    in_transaction([](statements& run) { run.begin.run(); });
}

namespace {

// The play of `row`, of the track and file given, as the parameters of the insert from `first` on.
void bind_play(sqlite_statement& insert, int first, const history_row& row, std::int64_t track_id,
               std::optional<std::int64_t> path_id) {
    insert.bind(first + 1, row.started_utc);
    insert.bind(first + 2, row.played_seconds);
    insert.bind(first + 3, std::int64_t{row.counted});
    insert.bind_lasting(first + 4, std::string_view(row.stop_reason));
    insert.bind_lasting(first + 5, std::string_view(row.start_command));
    insert.bind(first + 6, track_id);
    insert.bind(first + 7, path_id);
    insert.bind_lasting(first + 8, std::string_view(row.program_command));
    insert.bind(first + 9, row.passed_over);
    insert.bind_lasting(first + 10, row.source);
}

}  // namespace

void history_database::add_rows(std::span<const history_row> rows) {
    in_transaction([&](statements& run) {
        for (std::size_t at = 0; at < rows.size();) {
            const std::size_t plays = rows.size() - at >= plays_per_insert ? plays_per_insert : 1;
            auto& insert = plays == 1 ? run.insert_play : run.insert_plays;
            for (std::size_t k = 0; k < plays; ++k) {
                const history_row& row = rows[at + k];
                const auto [track_id, path_id] = file_of(run, row);
                bind_play(insert, static_cast<int>(k) * play_parameters, row, track_id, path_id);
            }
            insert.run();
            at += plays;
        }
    });
}

void history_database::commit_rows() {
    in_transaction([](statements& run) { run.commit.run(); });
}

void history_database::append(std::span<const history_row> rows) {
    begin_rows();
    add_rows(rows);
    commit_rows();
}

history_database::found_track history_database::track_and_file(statements& run,
                                                               const history_row& row,
                                                               std::string_view key) {
    auto& find = run.find_track;
    find.bind_lasting(1, key);
    bind_file(find, row);
    found_track track;
    const bool found = find.step();
    if (found) {
        track.track_id = find.integer(0);
        track.lacked_album_artist = find.integer(1) != 0;
        if (!find.is_null(2)) track.path_id = find.integer(2);
    }
    find.reset();
    if (found) {
        if (track.lacked_album_artist) give_album_artist(run, row, track.track_id);
        return track;
    }
    bind_track(run.insert_track, key, row);
    run.insert_track.run();
    track.track_id = sqlite3_last_insert_rowid(database_);
    track.lacked_album_artist = !row.album_artist;
    return track;
}

history_database::found_track history_database::track_of_new_file(statements& run,
                                                                  const history_row& row,
                                                                  std::string_view key) {
    bind_track(run.insert_new_track, key, row);
    run.insert_new_track.run();
    found_track track;
    if (sqlite3_changes(database_) == 1) {
        track.track_id = sqlite3_last_insert_rowid(database_);
        track.lacked_album_artist = !row.album_artist;
        return track;
    }
    // Another file of the recording, or its plays imported, made the track before.
    auto& find = run.track_of_key;
    find.bind_lasting(1, key);
    if (!find.step()) {
        find.reset();
        throw sqlite_error(SQLITE_CORRUPT,
                           "the index of the tracks' keys names a track that is not there");
    }
    track.track_id = find.integer(0);
    track.lacked_album_artist = find.integer(1) != 0;
    find.reset();
    if (track.lacked_album_artist) give_album_artist(run, row, track.track_id);
    return track;
}

void history_database::give_album_artist(statements& run, const history_row& row,
                                         std::int64_t track_id) {
    if (!row.album_artist || known_->given_album_artist.contains(track_id)) return;
    run.give_album_artist.bind(1, track_id);
    run.give_album_artist.bind_lasting(2, row.album_artist);
    run.give_album_artist.run();
    known_->given_album_artist.insert(track_id);
}

std::int64_t history_database::track_of(const history_row& row) {
    const std::string key =
        recording_key(row.recording_mbid, row.artist, row.title, row.album, row.track);
    return track_and_file(*statements_, row, key).track_id;
}

std::pair<std::int64_t, std::int64_t> history_database::file_of(statements& run,
                                                                const history_row& row) {
    const std::string key =
        recording_key(row.recording_mbid, row.artist, row.title, row.album, row.track);
    const std::uint64_t print = known_files::fingerprint(row, key);
    if (const auto known = known_->by_fingerprint.find(print);
        known != known_->by_fingerprint.end()) {
        if (known->second.lacked_album_artist) give_album_artist(run, row, known->second.track_id);
        return {known->second.track_id, known->second.path_id};
    }
    auto track = known_->whole ? track_of_new_file(run, row, key) : track_and_file(run, row, key);
    if (!track.path_id) {
        auto& insert = run.insert_path;
        insert.bind(1, track.track_id);
        bind_file(insert, row);
        insert.run();
        track.path_id = sqlite3_last_insert_rowid(database_);
    }
    known_->by_fingerprint.emplace(
        print, known_files::ids{*track.path_id, track.track_id, track.lacked_album_artist});
    return {track.track_id, *track.path_id};
}

void history_database::add_play(const history_row& row, std::int64_t track_id,
                                std::optional<std::int64_t> path_id) {
    bind_play(statements_->insert_play, 0, row, track_id, path_id);
    statements_->insert_play.run();
}

void history_database::abandon_transaction() noexcept {
    statements& run = *statements_;
    for (auto* statement :
         {&run.find_track, &run.insert_track, &run.insert_new_track, &run.track_of_key,
          &run.insert_path, &run.insert_play, &run.insert_plays, &run.give_album_artist,
          &run.find_play, &run.begin, &run.commit})
        statement->reset();
    if (!sqlite3_get_autocommit(database_))
        sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
    // Files and tracks added by the transaction are no longer there.
    if (known_) known_->clear();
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
