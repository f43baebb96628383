/*
 * Builds play histories by running the program on generated scripts, alters their databases
 * through SQLite directly, and records a folder's contents for comparison. A session's text goes
 * to a file, the program runs on it, and the later SQL helpers work on the database that results.
 * Helpers that return text use an empty string for success, while the void ones use fatal
 * assertions, which end the helper itself but not the test that called it.
 */
#include "history_fixtures.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "standin_process.h"

namespace tallyscope::durability {

namespace fs = std::filesystem;

// For a count of 2 the script sets the clock, declares t0 and t1, then plays and waits a second
// for each; a count of 0 leaves just the clock line.
std::string playing_session(int count) {
    std::string script = "clock 2026-01-01T00:00:00Z\n";
    for (int k = 0; k < count; ++k) script += "track t" + std::to_string(k) + " length_seconds=1\n";
    for (int k = 0; k < count; ++k) script += "play t" + std::to_string(k) + "\nwait 1\n";
    return script;
}

void run_session(const fs::path& profile, const fs::path& folder, const std::string& name,
                 const std::string& script) {
    const fs::path file = folder / (name + ".script");
    // The temporary stream is closed at the end of this statement, so the script is fully written
    // before the program opens it.
    std::ofstream(file) << script;
    const auto ran =
        run_standin({"--profile", profile.string(), "run", file.string()}, folder, name);
    ASSERT_EQ(ran.status, 0) << ran.errors;
}

void make_history(const fs::path& profile, const fs::path& folder, int count) {
    run_session(profile, folder, "plays-" + std::to_string(count), playing_session(count));
}

std::string execute_sql(const fs::path& file, const std::string& sql) {
    sqlite3* database = nullptr;
    std::string error;
    if (sqlite3_open(file.c_str(), &database) != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close; a failed open
        // can still leave a handle to close.
        error = database ? sqlite3_errmsg(database) : "cannot open";
    } else if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(database);
    }
    sqlite3_close(database);
    return error;
}

void take_log_in(const fs::path& file) {
    // The last connection's close takes the log in and removes it, unless told otherwise.
    ASSERT_EQ(execute_sql(file, "PRAGMA wal_checkpoint(TRUNCATE)"), "");
    // A checkpoint blocked by another connection reports that in a result row, which execute_sql
    // drops, so the files themselves are checked.
    for (const char* suffix : {"-wal", "-shm"})
        ASSERT_FALSE(fs::exists(file.string() + suffix)) << suffix;
}

std::string execute_sql_and_die(const fs::path& file, const std::string& sql) {
    // The child tells whether the statements ran through a pipe, then ends by SIGKILL, as a
    // program killed mid-way would: no close, no checkpoint, and no exit handlers (a memory
    // checker's leak report at exit among them, which would change its status).
    int told[2];
    if (pipe(told) != 0) return "cannot make a pipe";
    const pid_t child = fork();
    if (child < 0) {
        close(told[0]);
        close(told[1]);
        return "cannot fork";
    }
    if (child == 0) {
        close(told[0]);
        sqlite3* database = nullptr;
        // With automatic checkpoints off, committed rows stay in the log however many there are.
        const bool ran = sqlite3_open(file.c_str(), &database) == SQLITE_OK &&
                         sqlite3_exec(database, ("PRAGMA wal_autocheckpoint = 0; " + sql).c_str(),
                                      nullptr, nullptr, nullptr) == SQLITE_OK;
        const char answer = ran ? 'y' : 'n';
        if (write(told[1], &answer, 1) != 1) _exit(1);
        kill(getpid(), SIGKILL);
        _exit(1);
    }
    // Unless the parent drops its own write end, the read below would wait forever when the child
    // dies without answering.
    close(told[1]);
    char answer = 0;
    const bool heard = read(told[0], &answer, 1) == 1;
    close(told[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return heard && answer == 'y' ? "" : "the statements failed";
}

folder_state state_of(const fs::path& folder) {
    folder_state state;
    struct stat own {};
    if (lstat(folder.c_str(), &own) == 0)
        state.entries.push_back(". changed " + std::to_string(own.st_mtim.tv_sec) + "." +
                                std::to_string(own.st_mtim.tv_nsec));
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat about {};
        if (lstat(entry.path().c_str(), &about) != 0) continue;
        std::string line =
            entry.path().filename().string() + " mode " + std::to_string(about.st_mode) + " size " +
            std::to_string(about.st_size) + " changed " + std::to_string(about.st_mtim.tv_sec) +
            "." + std::to_string(about.st_mtim.tv_nsec);
        // Reading a fifo could block and a link to a device might never end, so bytes are taken
        // from regular files alone.
        if (S_ISREG(about.st_mode)) {
            std::ifstream in(entry.path(), std::ios::binary);
            line += " bytes " + std::string(std::istreambuf_iterator<char>(in), {});
        }
        state.entries.push_back(std::move(line));
    }
    // Directory order is unspecified; sorting lets two states compare equal.
    std::sort(state.entries.begin(), state.entries.end());
    return state;
}

}  // namespace tallyscope::durability
