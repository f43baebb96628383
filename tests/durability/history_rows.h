#pragma once
// What a listening history holds, read with SQLite itself, apart from the program that wrote it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tallyscope::durability {

struct history_contents {
    // Empty when the database opened and answered; otherwise SQLite's reason.
    std::string error;
    // PRAGMA integrity_check: "ok" for a whole database.
    std::string integrity;
    std::int64_t version = 0;
    std::string journal_mode;
    // Each row of the plays, column by column as text ("" for null).
    std::vector<std::map<std::string, std::string>> rows;
};

history_contents read_history(const std::filesystem::path& file);

// The rows that `sql` gives on the database `file`, each column as text ("" for null); SQLite's
// reason in `error` when it cannot answer.
std::vector<std::map<std::string, std::string>> query_history(const std::filesystem::path& file,
                                                              const std::string& sql,
                                                              std::string& error);

}  // namespace tallyscope::durability
