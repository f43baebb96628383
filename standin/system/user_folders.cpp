/*
 * Finds a user's folder from environment variables, read anew at each call. Windows uses one
 * variable for both kinds; elsewhere a table gives each kind its variable and its fallback below
 * the home folder. The path is only put together here, so the folder may not exist yet.
 */
#include "user_folders.h"

#include <cstdlib>

namespace tallyscope::standin {

#if defined(_WIN32)

std::optional<std::filesystem::path> user_folder_path(user_folder, const char* name) {
    // Through the wide environment: the narrow one holds only what the ANSI code page can.
    if (const wchar_t* appdata = _wgetenv(L"APPDATA"); appdata && *appdata)
        return std::filesystem::path(appdata) / name;
    return std::nullopt;
}

#else

namespace {

struct folder_row {
    user_folder kind;
    const char* variable;
    const char* below_home;  // the fallback, below $HOME
};
constexpr folder_row folder_rows[] = {
    {user_folder::configuration, "XDG_CONFIG_HOME", ".config"},
    {user_folder::state, "XDG_STATE_HOME", ".local/state"},
};

}  // namespace

std::optional<std::filesystem::path> user_folder_path(user_folder kind, const char* name) {
    for (const auto& row : folder_rows) {
        if (row.kind != kind) continue;
        if (const char* base = std::getenv(row.variable); base && *base) {
            const std::filesystem::path path(base);
            // A relative value falls through to the home folder: with HOME=/home/u, the state
            // folder for "x" is then /home/u/.local/state/x.
            if (path.is_absolute()) return path / name;
        }
        if (const char* home = std::getenv("HOME"); home && *home)
            return std::filesystem::path(home) / row.below_home / name;
    }
    return std::nullopt;
}

#endif

}  // namespace tallyscope::standin
