#pragma once
// A folder of this process's own for the files of each input, removed at exit.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tallyscope::reliability {

class input_folder {
  public:
    // `what` names the folder: tallyscope-WHAT-fuzz-XXXXXX under the temporary folder.
    explicit input_folder(const std::string& what) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("tallyscope-" + what + "-fuzz-XXXXXX"))
                .string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    input_folder(const input_folder&) = delete;
    input_folder& operator=(const input_folder&) = delete;
    ~input_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace tallyscope::reliability
