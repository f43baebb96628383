#pragma once
// The folders where a user's programs keep their files, by the XDG base directory rules on POSIX
// systems: $XDG_CONFIG_HOME (else ~/.config) for configuration, $XDG_STATE_HOME (else
// ~/.local/state) for state such as a shell's history. A variable that is empty or holds a
// relative path is ignored, as the rules say. On Windows, %APPDATA% holds both.

#include <filesystem>
#include <optional>

namespace tallyscope::standin {

enum class user_folder { configuration, state };

// The folder of `kind`, with `name` below it; nothing when the environment names none.
std::optional<std::filesystem::path> user_folder_path(user_folder kind, const char* name);

}  // namespace tallyscope::standin
