/*
 * Turns SQLite's result codes into sqlite_error exceptions while a statement is prepared, bound
 * and stepped. Preparing, binding and plain SQL go through check_sqlite; step() sorts its own
 * codes, since it must tell a row from the end. A caller binds values, then either steps and reads
 * the current row's columns or calls run(), and reset() readies the statement for new values.
 * Column reads throw no sqlite_error: a NULL comes back as zero or empty text.
 */
#include "sqlite_statement.h"

namespace tallyscope::standin {

void check_sqlite(sqlite3* database, int code) {
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
    // Without a connection to ask, the text comes from the code alone.
    throw sqlite_error(code, database ? sqlite3_errmsg(database) : sqlite3_errstr(code));
}

void execute_sql(sqlite3* database, const std::string& sql) {
    check_sqlite(database, sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr));
}

// No row and a NULL value both give an empty string; the text is copied out before the statement
// is finalized.
std::string first_text(sqlite3* database, std::string_view sql) {
    sqlite_statement statement(database, sql);
    return statement.step() ? statement.text(0) : std::string();
}

std::int64_t first_integer(sqlite3* database, std::string_view sql) {
    sqlite_statement statement(database, sql);
    return statement.step() ? statement.integer(0) : 0;
}

// The length is passed, so `sql` needs no terminating zero. If preparing fails the destructor does
// not run, but SQLite then leaves no statement to finalize.
sqlite_statement::sqlite_statement(sqlite3* database, std::string_view sql) : database_(database) {
    check_sqlite(database_, sqlite3_prepare_v2(database_, sql.data(), static_cast<int>(sql.size()),
                                               &statement_, nullptr));
}

void sqlite_statement::bind(int index, std::int64_t value) {
    check_sqlite(database_, sqlite3_bind_int64(statement_, index, value));
}

void sqlite_statement::bind(int index, double value) {
    check_sqlite(database_, sqlite3_bind_double(statement_, index, value));
}

void sqlite_statement::bind(int index, std::string_view value) {
    check_sqlite(database_, sqlite3_bind_text(statement_, index, value.data(),
                                              static_cast<int>(value.size()), SQLITE_TRANSIENT));
}

void sqlite_statement::bind(int index, const std::optional<std::string>& value) {
    // A std::string converts to the view and to the optional alike, so the cast picks the
    // overload.
    if (value) return bind(index, std::string_view(*value));
    check_sqlite(database_, sqlite3_bind_null(statement_, index));
}

void sqlite_statement::bind(int index, const std::optional<std::int64_t>& value) {
    if (value) return bind(index, *value);
    check_sqlite(database_, sqlite3_bind_null(statement_, index));
}

void sqlite_statement::bind(int index, const std::optional<double>& value) {
    if (value) return bind(index, *value);
    check_sqlite(database_, sqlite3_bind_null(statement_, index));
}

void sqlite_statement::bind_lasting(int index, std::string_view value) {
    check_sqlite(database_, sqlite3_bind_text(statement_, index, value.data(),
                                              static_cast<int>(value.size()), SQLITE_STATIC));
}

void sqlite_statement::bind_lasting(int index, const std::optional<std::string>& value) {
    if (value) return bind_lasting(index, std::string_view(*value));
    check_sqlite(database_, sqlite3_bind_null(statement_, index));
}

// The error keeps the extended code, which code() cuts down: SQLITE_CORRUPT_INDEX, 779, gives 779
// & 0xff = 11, SQLITE_CORRUPT.
bool sqlite_statement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    // The statement's own error, before a reset could replace it.
    const sqlite_error failure(sqlite3_extended_errcode(database_), sqlite3_errmsg(database_));
    sqlite3_reset(statement_);
    throw failure;
}

void sqlite_statement::run() {
    while (step()) {
    }
    reset();
}

// sqlite3_reset keeps the bound values, so they are cleared as well: a parameter not bound again
// is NULL, and no pointer from bind_lasting stays behind. The result is ignored because it only
// repeats an error that step() has thrown.
void sqlite_statement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool sqlite_statement::is_null(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

int sqlite_statement::type(int column) const { return sqlite3_column_type(statement_, column); }

std::int64_t sqlite_statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double sqlite_statement::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

std::string sqlite_statement::text(int column) const { return std::string(text_view(column)); }

std::string_view sqlite_statement::text_view(int column) const {
    // The text is fetched before its size: fetching may convert the value to UTF-8, and the size
    // must count the converted bytes.
    const auto* bytes = sqlite3_column_text(statement_, column);
    if (!bytes) return {};
    return std::string_view(reinterpret_cast<const char*>(bytes),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

}  // namespace tallyscope::standin
