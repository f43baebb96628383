#include <algorithm>

#include "audio_file.h"
#include "formats.h"

namespace tallyscope::audio {

namespace {

// A regular file, also through a symbolic link; or a link whose target cannot be reached (it leads
// nowhere, into a loop, or through a folder that may not be searched), which is listed so that
// reading it names it with the reason rather than passing over it in silence.
bool is_file_or_broken_link(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    if (entry.is_regular_file(error)) return true;
    if (!entry.is_symlink(error)) return false;
    return !std::filesystem::exists(entry.path(), error);
}

}  // namespace

bool looks_like_audio_file(const std::filesystem::path& file) {
    const auto extension = lower_extension(file);
    if (extension.empty()) return false;
    return std::any_of(format_table.begin(), format_table.end(),
                       [&](const format_row& row) { return has_extension(row, extension); });
}

std::vector<std::filesystem::path> find_audio_files(const std::filesystem::path& folder,
                                                    std::error_code& error) {
    namespace fs = std::filesystem;
    std::vector<fs::path> found;
    fs::recursive_directory_iterator entries(folder, fs::directory_options::skip_permission_denied,
                                             error);
    if (error) return found;
    for (auto end = fs::recursive_directory_iterator(); entries != end;) {
        if (looks_like_audio_file(entries->path()) && is_file_or_broken_link(*entries)) {
            found.push_back(entries->path());
        }
        // Unreadable subfolders are skipped already; any other failure (a folder that vanishes
        // while being listed) makes the listing incomplete, which is reported rather than hidden.
        entries.increment(error);
        if (error) return {};
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::filesystem::path> find_audio_files(const std::filesystem::path& folder) {
    std::error_code error;
    auto found = find_audio_files(folder, error);
    if (error) throw std::filesystem::filesystem_error("cannot list the folder", folder, error);
    return found;
}

}  // namespace tallyscope::audio
