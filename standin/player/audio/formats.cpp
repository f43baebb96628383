/*
 * Brings a file name's extension into the form that format_table lists.
 */
#include "formats.h"

#include <algorithm>

namespace tallyscope::audio {

std::string lower_extension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    // Changes A to Z only, whatever the locale: "FLAC" becomes "flac".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return extension;
}

}  // namespace tallyscope::audio
