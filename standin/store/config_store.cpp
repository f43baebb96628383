/*
 * Keeps one module's configuration stream in a single file below the profile. The object holds
 * nothing but the path, so each call looks at the disk afresh. Links are both looked at as
 * themselves, to see that a name is taken, and followed, to reach the content.
 */
#include "config_store.h"

#include <string>
#include <system_error>

#include "text_conversions.h"

namespace tallyscope::standin {

namespace {

std::filesystem::path with_suffix(const std::filesystem::path& file, const std::string& suffix) {
    // Appends to the whole name and keeps its extension: a.cfg with .tmp gives a.cfg.tmp.
    auto result = file;
    result += suffix;
    return result;
}

}  // namespace

config_store::config_store(const std::filesystem::path& profile, std::string_view module_name)
    : file_(profile / "configuration" / (std::string(module_name) + ".cfg")) {}

std::unique_ptr<store_reader> config_store::open() const {
    std::error_code error;
    const auto status = std::filesystem::status(file_, error);
    // Tested before the error code, because a missing file may set that too.
    if (status.type() == std::filesystem::file_type::not_found) {
        // A link to a drive that is not there is a store that cannot be read, not a missing one.
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(file_, error)))
            throw file_error("it is a link to " +
                             path_to_utf8(std::filesystem::read_symlink(file_, error)) +
                             ", which leads nowhere");
        return nullptr;
    }
    if (error) throw file_error(error.message());
    if (status.type() != std::filesystem::file_type::regular)
        throw file_error("not a regular file");
    const auto size = std::filesystem::file_size(file_, error);
    if (error) throw file_error(error.message());
    return std::make_unique<store_reader>(file_, size);
}

std::filesystem::path config_store::keep_aside() const {
    for (unsigned n = 1;; ++n) {
        const auto aside = with_suffix(file_, ".bad-" + std::to_string(n));
        // A name taken by a link is taken, wherever the link leads.
        std::error_code error;
        const auto taken = std::filesystem::symlink_status(aside, error);
        // A failed look is not not_found either; without the throw, a folder that cannot be
        // searched would keep this loop counting.
        if (taken.type() != std::filesystem::file_type::not_found) {
            if (error) throw file_error(error.message());
            continue;
        }
        std::filesystem::rename(file_, aside, error);
        if (error) throw file_error(error.message());
        return aside;
    }
}

void config_store::save(std::span<const std::uint8_t> content) const {
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    if (error)
        throw file_error("cannot create the folder " + file_.parent_path().string() + ": " +
                         error.message());
    auto target = file_;
    // A rename would replace the link itself, so the real file is found first; a temporary file
    // beside it also spares the rename from crossing file systems.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file_, error))) {
        target = std::filesystem::canonical(file_, error);
        if (error)
            throw file_error("cannot follow the link to the file it leads to: " + error.message());
    }
    replace_file(with_suffix(target, ".tmp"), target, content);
}

}  // namespace tallyscope::standin
