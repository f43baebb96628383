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

namespace {

// Paths in the order of their names compared one by one: the folder separator sorts before every
// other byte, so "a/1.flac" comes before "a.flac" (the name "a" before "a.flac").
bool name_by_name(const std::string& a, const std::string& b) {
    const auto rank = [](char c) { return c == '/' ? 0 : int(static_cast<unsigned char>(c)) + 1; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return rank(x) < rank(y); });
}

// The audio files in `folder` and, at any depth, in its subfolders into `found`; each subfolder
// that cannot be listed into `unlisted`. False, with `error` set, when `folder` itself cannot be
// listed or its listing breaks off.
bool list_folder(const std::filesystem::path& folder, std::vector<std::string>& found,
                 std::vector<unlisted_folder>& unlisted, std::error_code& error) {
    namespace fs = std::filesystem;
    fs::directory_iterator entries(folder, error);
    if (error) return false;
    for (const fs::directory_iterator end; entries != end;) {
        const fs::directory_entry& entry = *entries;
        std::error_code kind_error;
        // Links to folders are not followed.
        if (entry.is_directory(kind_error) && !entry.is_symlink(kind_error)) {
            std::error_code sub_error;
            if (!list_folder(entry.path(), found, unlisted, sub_error))
                unlisted.push_back({entry.path(), sub_error});
        } else if (looks_like_audio_file(entry.path()) && is_file_or_broken_link(entry)) {
            found.push_back(entry.path().native());
        }
        // A failure in the middle (a folder that vanishes while being listed) makes the listing
        // incomplete, which is reported rather than hidden.
        entries.increment(error);
        if (error) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> find_audio_files(const std::filesystem::path& folder,
                                          std::error_code& error,
                                          std::vector<unlisted_folder>& unlisted) {
    std::vector<std::string> found;
    unlisted.clear();
    if (!list_folder(folder, found, unlisted, error)) {
        unlisted.clear();
        return {};
    }
    std::sort(found.begin(), found.end(), name_by_name);
    std::sort(
        unlisted.begin(), unlisted.end(),
        [](const unlisted_folder& a, const unlisted_folder& b) { return a.folder < b.folder; });
    return found;
}

std::vector<std::string> find_audio_files(const std::filesystem::path& folder,
                                          std::error_code& error) {
    std::vector<unlisted_folder> unlisted;
    return find_audio_files(folder, error, unlisted);
}

std::vector<std::string> find_audio_files(const std::filesystem::path& folder) {
    std::error_code error;
    auto found = find_audio_files(folder, error);
    if (error) throw std::filesystem::filesystem_error("cannot list the folder", folder, error);
    return found;
}

}  // namespace tallyscope::audio
