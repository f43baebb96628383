#pragma once
// A fresh folder under the system's temporary folder for one test, removed with all it holds.

#include <filesystem>
#include <string_view>

namespace tallyscope::testing {

class temp_folder {
  public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Writes `bytes` to `file`, replacing what it held.
void write_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tallyscope::testing
