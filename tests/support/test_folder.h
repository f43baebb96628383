#pragma once
// A folder of its own for each test, which a failing test leaves behind for a look.

#include <filesystem>
#include <string>

namespace tallyscope::testing {

// A new folder for one test under the system's temporary folder, with a random name, so that no
// two tests share one (two builds' suites may run at once, and a crashed run leaves its folder);
// removed at the end unless the test failed, so that what the program left there can be looked
// at.
class test_folder {
  public:
    test_folder();
    test_folder(const test_folder&) = delete;
    test_folder& operator=(const test_folder&) = delete;
    ~test_folder();

    const std::filesystem::path& path() const noexcept { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Writes `text` to the file `name` in the folder; returns its path.
    std::filesystem::path write(const std::string& name, const std::string& text) const;

  private:
    std::filesystem::path path_;
};

}  // namespace tallyscope::testing
