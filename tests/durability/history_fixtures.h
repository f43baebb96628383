#pragma once
// Listening histories for the tests: made by the program from a session of short plays, changed
// with SQLite itself as another program could, and the state of a folder to tell that nothing in
// it changed.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tallyscope::durability {

inline constexpr std::int64_t first_start = 1767225600;  // 2026-01-01T00:00:00Z

// Plays `count` tracks of a second each, one after another: row k is t<k>, started at k seconds
// after first_start.
std::string playing_session(int count);

// Runs the session `script` (the text of a script) with the program on the profile folder
// `profile`: the script and the program's output go to `folder`, named after `name`.
void run_session(const std::filesystem::path& profile, const std::filesystem::path& folder,
                 const std::string& name, const std::string& script);

// A history of `count` plays in the profile folder `profile`, made by the program; the session's
// files go to `folder`.
void make_history(const std::filesystem::path& profile, const std::filesystem::path& folder,
                  int count = 3);

// Runs `sql` on the database `file` (made when missing); empty when it ran, else SQLite's reason.
std::string execute_sql(const std::filesystem::path& file, const std::string& sql);

// Takes the log (-wal) that the program keeps beside the history `file` into the database, and
// removes it and its index (-shm): the whole history is then in the one file, for tests that
// spoil the file or put other things in place of its companions.
void take_log_in(const std::filesystem::path& file);

// Runs `sql` on the database `file` in a process that is then killed before it closes the
// database, as a program killed while it wrote leaves it: the rows in the log (-wal) and its index
// (-shm), not yet in the database. Empty when it ran, else the reason.
std::string execute_sql_and_die(const std::filesystem::path& file, const std::string& sql);

// Each entry of a folder (not its subfolders) with its kind, size, time of change and bytes.
struct folder_state {
    std::vector<std::string> entries;
    bool operator==(const folder_state&) const = default;
};
folder_state state_of(const std::filesystem::path& folder);

}  // namespace tallyscope::durability
