#include "temp_folder.h"

#include <fstream>
#include <random>
#include <string>

namespace tallyscope::testing {

temp_folder::temp_folder() {
    // Each test case runs in its own process, possibly beside others: the name must be unique.
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    do {
        path_ = base / ("tallyscope-audio-" + std::to_string(random()) + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
}

temp_folder::~temp_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace tallyscope::testing
