#pragma once
// A folder of the benchmarks' own under the system's temporary folder, with a random name, so
// that no two runs share a path; removed with everything in it when the object goes, or after the
// run when it ends before its time (interruption.h).

#include <filesystem>
#include <string_view>

namespace tallyscope::bench {

class scratch_folder {
  public:
    // "tallyscope-bench-" followed by `kind`, a dash and random letters.
    explicit scratch_folder(std::string_view kind);
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    ~scratch_folder();

    const std::filesystem::path& path() const noexcept { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace tallyscope::bench
