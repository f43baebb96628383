#pragma once
// A look (`report`, `history`) reads a profile and changes nothing, so it makes no profile either:
// only a command that plays makes one. A look at a profile that is not there says so.

#include <filesystem>
#include <string_view>

#include "host_output.h"

namespace tallyscope::standin {

// True when the profile folder `profile` is there; otherwise `output` is told that the look
// `command` found no profile, and false. A path that is there but cannot be used as a profile is
// left to the look to say why.
bool look_finds_profile(const std::filesystem::path& profile, std::string_view command,
                        host_output& output);

}  // namespace tallyscope::standin
