/*
 * Makes a randomly named folder, hands its path to add_left_folder, and drops it there only after
 * trying to remove it.
 */
#include "scratch_folder.h"

#include <random>
#include <string>

#include "interruption.h"

namespace tallyscope::bench {

namespace fs = std::filesystem;

scratch_folder::scratch_folder(std::string_view kind) {
    std::random_device source;
    std::mt19937_64 random(source());
    constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (;;) {
        std::string name = "tallyscope-bench-" + std::string(kind) + "-";
        for (int i = 0; i < 12; ++i) name += letters[random() % letters.size()];
        path_ = fs::temp_directory_path() / name;
        // False means the name is taken, so another is drawn; other failures throw.
        if (fs::create_directory(path_)) break;
    }
    add_left_folder(path_);
}

scratch_folder::~scratch_folder() {
    std::error_code ignored;
    // The error code keeps a failed removal from throwing.
    fs::remove_all(path_, ignored);
    drop_left_folder(path_);
}

}  // namespace tallyscope::bench
