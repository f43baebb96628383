/*
 * Tells a missing profile from one that is there, by a look that creates nothing.
 */
#include "profile_look.h"

#include <string>
#include <system_error>

#include "text_conversions.h"

namespace tallyscope::standin {

bool look_finds_profile(const std::filesystem::path& profile, std::string_view command,
                        host_output& output) {
    // symlink_status does not follow a link, so a dangling one counts as there.
    std::error_code error;
    if (std::filesystem::symlink_status(profile, error).type() !=
        std::filesystem::file_type::not_found)
        return true;
    output.message("standin: " + std::string(command) + ": there is no profile " +
                   path_to_utf8(profile) +
                   "; only a command that plays (run, demo, play, shell, "
                   "follow) makes one");
    return false;
}

}  // namespace tallyscope::standin
