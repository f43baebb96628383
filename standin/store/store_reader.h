#pragma once
// The configuration store handed to the module as it is read from its file, a piece at a time:
// the host never holds the whole store, so only the module's own memory limits how large a store
// can be. A store that fails to read part way ends there for the module, and says why.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "stream.h"

namespace tallyscope::standin {

class store_reader final : public stream_reader {
  public:
    // Opens the regular file `file` of `size` bytes; file_error when it cannot be opened.
    store_reader(const std::filesystem::path& file, std::uint64_t size);
    store_reader(const store_reader&) = delete;
    store_reader& operator=(const store_reader&) = delete;

    // Never raises anything into the module: a failure ends the stream and is kept for failure().
    std::size_t read(void* buffer, std::size_t size, abort_callback& abort) noexcept override;
    // Skips by moving in the file, without reading what it skips.
    std::uint64_t skip(std::uint64_t size, abort_callback& abort) noexcept override;

    // Empty, or why the file could not be read to its end.
    const std::string& failure() const noexcept { return failure_; }
    // The bytes handed to the module so far, the skipped ones included.
    std::uint64_t position() const noexcept { return position_; }
    std::uint64_t size() const noexcept { return size_; }

  private:
    void fail(int code) noexcept;

    std::ifstream in_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    std::string failure_;
};

}  // namespace tallyscope::standin
