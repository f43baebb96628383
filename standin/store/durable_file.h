#pragma once
// Replacing a file so that a crash or a full disk never leaves it half-written: the bytes go to a
// temporary file beside it, which is flushed to the disk and then renamed over the target.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string_view>

namespace tallyscope::standin {

class file_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes `content` to `temporary`, flushes it and renames it to `target`, which `target_words`
// names for the user ("the store", "the page"). On failure the temporary file is removed,
// `target` is as it was, and file_error says which step failed. On Windows a rename refused
// because another program holds `target` open is tried again for up to two seconds.
void replace_file(const std::filesystem::path& temporary, const std::filesystem::path& target,
                  std::span<const std::uint8_t> content, std::string_view target_words);

}  // namespace tallyscope::standin
