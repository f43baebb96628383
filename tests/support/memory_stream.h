#pragma once
// Byte streams in memory for persistence tests. Both record the abort tokens they were handed, so
// a test can check that every operation received the caller's token.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "exceptions.h"
#include "stream.h"

namespace tallyscope::testing {

using bytes = std::vector<std::uint8_t>;

class memory_reader final : public stream_reader {
  public:
    explicit memory_reader(bytes content) : content_(std::move(content)) {}

    std::size_t read(void* buffer, std::size_t size, abort_callback& abort) override;

    // The stream ends after `size` bytes, even if it holds more.
    void end_after(std::size_t size) noexcept { end_ = size; }
    std::size_t position() const noexcept { return position_; }
    std::size_t size() const noexcept;

    std::set<const abort_callback*> aborts_seen;

  private:
    bytes content_;
    std::size_t position_ = 0;
    std::size_t end_ = std::numeric_limits<std::size_t>::max();
};

// A write failure of the host's stream, as a disk-full error would be.
class exception_write_failed : public host_exception {
  public:
    exception_write_failed() : host_exception("Write failed") {}
};

class memory_writer final : public stream_writer {
  public:
    void write(const void* buffer, std::size_t size, abort_callback& abort) override;

    // After `size` bytes in all, a write keeps what fits and raises exception_write_failed.
    void fail_after(std::size_t size) noexcept { limit_ = size; }

    bytes content;
    std::size_t write_calls = 0;
    std::set<const abort_callback*> aborts_seen;

  private:
    std::size_t limit_ = std::numeric_limits<std::size_t>::max();
};

}  // namespace tallyscope::testing
