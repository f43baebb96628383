#include "config_store.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace tallyscope::standin {

namespace {

std::filesystem::path with_suffix(const std::filesystem::path& file, const std::string& suffix) {
    auto result = file;
    result += suffix;
    return result;
}

}  // namespace

config_store::config_store(const std::filesystem::path& profile, std::string_view module_name)
    : file_(profile / "configuration" / (std::string(module_name) + ".cfg")) {}

byte_vector config_store::load() const {
    std::error_code error;
    const auto status = std::filesystem::status(file_, error);
    if (status.type() == std::filesystem::file_type::not_found) return {};
    if (error) throw file_error(error.message());
    if (status.type() != std::filesystem::file_type::regular)
        throw file_error("not a regular file");
    errno = 0;
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        const int code = errno;
        throw file_error(code ? "cannot open it for reading: " +
                                    std::generic_category().message(code)
                              : "cannot open it for reading");
    }
    byte_vector content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw file_error("cannot read it");
    return content;
}

std::filesystem::path config_store::keep_aside() const {
    for (unsigned n = 1;; ++n) {
        const auto aside = with_suffix(file_, ".bad-" + std::to_string(n));
        std::error_code error;
        if (std::filesystem::exists(aside, error) || error) {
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
    replace_file(with_suffix(file_, ".tmp"), file_, content);
}

}  // namespace tallyscope::standin
