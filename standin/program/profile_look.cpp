#include "profile_look.h"

#include <string>
#include <system_error>

#include "text_conversions.h"

namespace tallyscope::standin {

bool profile_is_there(const std::filesystem::path& profile) {
    std::error_code error;
    return std::filesystem::symlink_status(profile, error).type() !=
           std::filesystem::file_type::not_found;
}

bool look_finds_profile(const std::filesystem::path& profile, std::string_view command,
                        host_output& output) {
    if (profile_is_there(profile)) return true;
    output.message("standin: " + std::string(command) + ": there is no profile " +
                   path_to_utf8(profile) +
                   "; only a command that plays (run, demo, play, shell, "
                   "follow) makes one");
    return false;
}

}  // namespace tallyscope::standin
