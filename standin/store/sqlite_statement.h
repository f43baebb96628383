#pragma once
// A prepared SQLite statement that finalizes itself, with the few bindings and reads the history
// needs. Failures are thrown as sqlite_error, carrying SQLite's code and its message.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tallyscope::standin {

class sqlite_error : public std::runtime_error {
  public:
    sqlite_error(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    // The primary result code: SQLITE_CORRUPT, SQLITE_FULL, ...
    int code() const noexcept { return code_ & 0xff; }
    // Damage that keeping the database aside mends: not a database, or a damaged one.
    bool damaged() const noexcept { return code() == SQLITE_CORRUPT || code() == SQLITE_NOTADB; }

  private:
    int code_;
};

// Throws sqlite_error when `code` is not one of the successes.
void check_sqlite(sqlite3* database, int code);
// Runs `sql` (statements without results, such as BEGIN or a schema step).
void execute_sql(sqlite3* database, const std::string& sql);
// The first column of the first row that `sql` gives (a pragma's value, a count); the statement
// is finished before this returns.
std::string first_text(sqlite3* database, std::string_view sql);
std::int64_t first_integer(sqlite3* database, std::string_view sql);

class sqlite_statement {
  public:
    sqlite_statement(sqlite3* database, std::string_view sql);
    sqlite_statement(const sqlite_statement&) = delete;
    sqlite_statement& operator=(const sqlite_statement&) = delete;
    ~sqlite_statement() { sqlite3_finalize(statement_); }

    // Parameters are counted from 1.
    void bind(int index, std::int64_t value);
    void bind(int index, double value);
    void bind(int index, std::string_view value);
    void bind(int index, const std::optional<std::string>& value);
    void bind(int index, const std::optional<std::int64_t>& value);
    void bind(int index, const std::optional<double>& value);
    // Text that SQLite reads where it lies, without a copy: it must outlive the next reset.
    void bind_lasting(int index, std::string_view value);
    void bind_lasting(int index, const std::optional<std::string>& value);
    // True while a row is there to read; false when done.
    bool step();
    // Runs the statement to its end, then makes it ready to run again.
    void run();
    void reset();

    // Columns are counted from 0.
    bool is_null(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int type(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    // The same without a copy, valid until the statement steps again or is reset.
    std::string_view text_view(int column) const;

  private:
    sqlite3* database_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace tallyscope::standin
