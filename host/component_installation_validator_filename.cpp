/*
 * Cuts the file name out of a path, as a view into the caller's string.
 */
#include "component_installation_validator_filename.h"

namespace tallyscope {

std::string_view file_name_part(std::string_view path) noexcept {
    const auto last = path.find_last_of("\\/|:");
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

}  // namespace tallyscope
