#pragma once
// The listening history of a profile: PROFILE/history.sqlite, an SQLite database in WAL mode with
// one row per play, written in transactions of many rows, so that a killed program or a full disk
// loses at most the rows being written and never what the database held. The schema carries
// its version (SQLite's user_version), and the program creates it and brings an older one up to
// date step by step.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "history_row.h"

struct sqlite3;

namespace tallyscope::standin {

class history_error : public std::runtime_error {
  public:
    enum class kind {
        // The file or one of its companions cannot be used as a database (a folder, a link, a
        // FIFO, damaged, not a database, a schema version this program does not know): it should
        // be kept aside and a new one started.
        unusable,
        // Anything else, a full disk included: the database is as it was.
        failed,
    };
    history_error(kind what, const std::string& text) : std::runtime_error(text), kind_(what) {}
    kind what_kind() const noexcept { return kind_; }

  private:
    kind kind_;
};

// What tells a track of the history from another: its MusicBrainz recording id where it has one,
// else its artist, title (its path where it has none) and album, each folded (folded_text()).
std::string recording_key(std::optional<std::string_view> recording_mbid,
                          std::optional<std::string_view> artist,
                          std::optional<std::string_view> title,
                          std::optional<std::string_view> album, std::string_view path);

// What an import did: the plays it added, and those it left out because the history held them
// already (a play of the same track that started in the same second).
struct imported_plays {
    std::int64_t added = 0;
    std::int64_t present = 0;
};

class history_database {
  public:
    // What an import's reader hands each play it reads to.
    using play_taker = std::function<void(const history_row&)>;

    static constexpr std::string_view file_name = "history.sqlite";
    // The version that the schema steps lead to.
    static int schema_version() noexcept;

    // The history of the profile folder `profile`; nothing is opened yet.
    explicit history_database(const std::filesystem::path& profile);
    history_database(const history_database&) = delete;
    history_database& operator=(const history_database&) = delete;
    ~history_database();

    const std::filesystem::path& file() const noexcept { return file_; }
    bool is_open() const noexcept { return database_ != nullptr; }

    // Opens the database to add rows, creating the profile folder and the database when they are
    // missing and bringing the schema up to date; history_error when it cannot.
    void open_for_writing();
    // Opens the database to read it and nothing else: no file of the profile is changed, made or
    // touched, and a history in a folder this program may not write is read all the same. An
    // earlier schema is brought up to date in a copy in memory. False when there is none yet;
    // history_error when there is one that cannot be read.
    bool open_for_reading();
    // Opens a history of no plays, in memory, to ask what the queries answer with none.
    void open_empty();
    void close() noexcept;
    // Closes the database after its last rows, noting how its file and its companions are: the
    // next opening checks the whole database only where the note is missing or one of them
    // changed since (a program killed, another program or the disk writing it), rather than at
    // every opening. The log stays beside the database for the next session, unless it has grown
    // large: it is then taken into the database and emptied; close() alone leaves it as it is.
    void finish() noexcept;

    // When the last opening took a history from before tracks were recordings up to date: how
    // many of its tracks (paths) became one track with another.
    std::optional<std::int64_t> merged_tracks() const noexcept { return merged_tracks_; }

    // Adds the rows in one transaction; history_error when it cannot, the database then being as
    // it was.
    void append(std::span<const history_row> rows);
    // The same in steps, for rows that come one after another: a transaction begun, rows added to
    // it as they come, and its commit. Where a step fails (history_error), the transaction is
    // rolled back, the database as it was before it began.
    void begin_rows();
    void add_rows(std::span<const history_row> rows);
    void commit_rows();
    // Whether a transaction of rows is begun and not committed.
    bool adding() const noexcept;
    void append(const history_row& row) { append(std::span(&row, 1)); }
    // Adds each play that `read` hands to the taker it is given, unless the history holds it
    // already, all in one transaction: when `read` throws, or the database fails, none of them
    // is stored and the exception goes on (history_error for the database's). The plays carry
    // their source and name no file.
    imported_plays import(const std::function<void(const play_taker&)>& read);
    // Closes the database and moves it aside as history.sqlite.bad-N (with its -wal and -shm
    // files), with the first N from 1 that is free; returns the new name. history_error (failed)
    // when it cannot be moved.
    std::filesystem::path keep_aside();

    // The open connection, for queries.
    sqlite3* handle() const noexcept { return database_; }

  private:
    struct statements;
    struct known_files;

    // The kinds of the database and its companions, checked before SQLite opens them: a folder,
    // a link or a FIFO is no database.
    void check_file_kinds() const;
    // `failing` is what a database that cannot be opened is.
    void open_connection(const std::string& name, int flags, history_error::kind failing);
    // The schema's version; history_error (unusable) when this program does not know it.
    std::int64_t checked_version() const;
    // Replaces the connection by one to a copy of its database in memory.
    void copy_into_memory();
    // history_error (unusable) with SQLite's words when the database is damaged.
    void check_integrity() const;
    // Checks a database of `version` (unless `check` is false) and takes it up to the current one.
    void upgrade_schema(std::int64_t version, bool check);
    // Whether the last writer finished with the database and nothing changed the file since (the
    // note that finish() leaves matches it); the note is removed.
    bool left_whole();
    // Runs `step` with the statements; a failure of SQLite rolls the transaction back.
    template <class Step>
    void in_transaction(Step step);
    // The ids of the track and the file of the row's play, found or added.
    std::pair<std::int64_t, std::int64_t> file_of(statements& run, const history_row& row);
    // Reads the files of the history into known_.
    void read_known_files();
    // The id of the row's track, added when the history has none of its key yet.
    std::int64_t track_of(const history_row& row);
    // The row's track, found or added: its id, the id of its file where the history has it, and
    // whether it had no album artist.
    struct found_track {
        std::int64_t track_id = 0;
        std::optional<std::int64_t> path_id;
        bool lacked_album_artist = false;
    };
    found_track track_and_file(statements& run, const history_row& row, std::string_view key);
    // The same for a file that the history does not hold: its track is added, or found where
    // another file or an import made it.
    found_track track_of_new_file(statements& run, const history_row& row, std::string_view key);
    // The track, which had no album artist, takes the row's, unless a play gave it one since.
    void give_album_artist(statements& run, const history_row& row, std::int64_t track_id);
    // Adds the row's play of the track, and of the file where it has one.
    void add_play(const history_row& row, std::int64_t track_id,
                  std::optional<std::int64_t> path_id);
    // Ends the transaction of a failed append or import, keeping nothing of it.
    void abandon_transaction() noexcept;

    std::filesystem::path file_;
    sqlite3* database_ = nullptr;
    std::unique_ptr<statements> statements_;
    std::unique_ptr<known_files> known_;
    std::optional<std::int64_t> merged_tracks_;
};

}  // namespace tallyscope::standin
