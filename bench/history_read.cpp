// The floor of `standin history`: SQLite alone reading every column of every play of a history,
// as a program of its own, like `standin history`, so that the two are measured alike (a
// process's start, its libraries, the database's first pages). Any query of the plays reads at
// least this much. The exit status is 1 when the database cannot be read.
//
//   tallyscope_history_read DATABASE

#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: tallyscope_history_read DATABASE\n", stderr);
        return 2;
    }
    sqlite3* database = nullptr;
    sqlite3_stmt* plays = nullptr;
    if (sqlite3_open_v2(argv[1], &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(database, "SELECT * FROM plays", -1, &plays, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], sqlite3_errmsg(database));
        sqlite3_close(database);
        return 1;
    }
    const int columns = sqlite3_column_count(plays);
    unsigned long long sum = 0;
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(plays)) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(plays, column)) {
                case SQLITE_INTEGER:
                    sum += static_cast<unsigned long long>(sqlite3_column_int64(plays, column));
                    break;
                case SQLITE_FLOAT:
                    sum += static_cast<unsigned long long>(sqlite3_column_double(plays, column));
                    break;
                case SQLITE_TEXT:
                case SQLITE_BLOB:
                    if (const auto* text = sqlite3_column_text(plays, column))
                        sum += text[0] + static_cast<unsigned>(sqlite3_column_bytes(plays, column));
                    break;
                default:
                    break;
            }
        }
    }
    const bool read = stepped == SQLITE_DONE;
    if (!read) std::fprintf(stderr, "cannot read %s: %s\n", argv[1], sqlite3_errmsg(database));
    sqlite3_finalize(plays);
    sqlite3_close(database);
    std::printf("%llu\n", sum);
    return read ? 0 : 1;
}
