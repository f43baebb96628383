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

    std::size_t read(void* buffer, std::size_t size, abort_callback& abort) noexcept override;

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

class memory_writer final : public stream_writer {
  public:
    bool write(const void* buffer, std::size_t size, abort_callback& abort) noexcept override;

    // After `size` bytes in all, a write keeps what fits and returns false, as a full disk would.
    void fail_after(std::size_t size) noexcept { limit_ = size; }

    bytes content;
    std::size_t write_calls = 0;
    // Writes asked for after one was refused.
    std::size_t writes_after_refusal = 0;
    std::set<const abort_callback*> aborts_seen;

  private:
    std::size_t limit_ = std::numeric_limits<std::size_t>::max();
    bool refused_ = false;
};

}  // namespace tallyscope::testing
