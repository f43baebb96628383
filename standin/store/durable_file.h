#pragma once
// Replacing a file so that a crash or a full disk never leaves it half-written: the bytes go to a
// temporary file beside it, which is flushed to the disk and then renamed over the target.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string_view>

namespace tallyscope::standin {

class file_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes `content` to `temporary`, flushes it and renames it to `target`. On failure the
// temporary file is removed, `target` is as it was, and file_error says which step failed. On
// Windows a rename refused because another program holds `target` open is tried again for up to
// two seconds.
void replace_file(const std::filesystem::path& temporary, const std::filesystem::path& target,
                  std::span<const std::uint8_t> content);

#if !defined(_WIN32)
// Writes `content` to a file that the user named (a page, an export) as `replace_file` does, by
// way of a new temporary file of this run's own beside it: made exclusively under a random name,
// so that nothing already there is deleted or written through. A link at `target` is followed to
// the regular file it leads to; a link to nothing, a folder, a device, a FIFO or a socket is
// refused with file_error saying what it is, and nothing is written.
void replace_named_file(const std::filesystem::path& target, std::span<const std::uint8_t> content);
// The same with content too large to hold at once: `produce` gives it piece by piece to the
// writer it is handed. Whatever `produce` throws leaves the target as it was, and is thrown on.
using file_writer = std::function<void(std::string_view)>;
void replace_named_file(const std::filesystem::path& target,
                        const std::function<void(const file_writer&)>& produce);
#endif

}  // namespace tallyscope::standin
