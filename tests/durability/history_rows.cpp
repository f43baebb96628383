/*
 * Runs SQL on a SQLite database file and copies the result out as maps from column name to text.
 * Both entry points open their own connection, pass it to the one query helper and close it before
 * they return. Failures travel as text in an error string, which is written only on failure, so an
 * earlier reason survives later successes.
 */
#include "history_rows.h"

#include <sqlite3.h>

namespace tallyscope::durability {

namespace {

// The rows `sql` gives, or the error in `error`.
std::vector<std::map<std::string, std::string>> query(sqlite3* database, const std::string& sql,
                                                      std::string& error) {
    std::vector<std::map<std::string, std::string>> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(database);
        return rows;
    }
    int code;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        std::map<std::string, std::string> row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const auto* text = sqlite3_column_text(statement, c);
            // Columns that share a name collapse to the last one: SELECT 1 AS a, 2 AS a gives only
            // a = "2".
            row[sqlite3_column_name(statement, c)] =
                text ? reinterpret_cast<const char*>(text) : "";
        }
        rows.push_back(std::move(row));
    }
    // Rows stepped before a failure are still returned, so callers must look at the error too.
    if (code != SQLITE_DONE) error = sqlite3_errmsg(database);
    sqlite3_finalize(statement);
    return rows;
}

}  // namespace

std::vector<std::map<std::string, std::string>> query_history(const std::filesystem::path& file,
                                                              const std::string& sql,
                                                              std::string& error) {
    sqlite3* database = nullptr;
    std::vector<std::map<std::string, std::string>> rows;
    if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = database ? sqlite3_errmsg(database) : "cannot open";
    } else {
        rows = query(database, sql, error);
    }
    // A failed open can still leave a handle to release; closing null does nothing.
    sqlite3_close(database);
    return rows;
}

history_contents read_history(const std::filesystem::path& file) {
    history_contents contents;
    sqlite3* database = nullptr;
    // Without the create flag, a missing file is an error, not a new empty database.
    if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        contents.error = database ? sqlite3_errmsg(database) : "cannot open";
        sqlite3_close(database);
        return contents;
    }
    auto first = [&](const std::string& sql) {
        const auto rows = query(database, sql, contents.error);
        return rows.empty() ? std::string() : rows.front().begin()->second;
    };
    contents.integrity = first("PRAGMA integrity_check");
    contents.journal_mode = first("PRAGMA journal_mode");
    // The leading zero keeps stoll from throwing on an empty answer: "" parses as 0, "7" as "07",
    // which is 7.
    contents.version = std::stoll("0" + first("PRAGMA user_version"));
    if (contents.error.empty())
        contents.rows = query(database, "SELECT * FROM play_rows ORDER BY id", contents.error);
    sqlite3_close(database);
    return contents;
}

}  // namespace tallyscope::durability
