#pragma once
// Streams over memory that cost no more than the copy of the bytes, so that what a benchmark
// measures is the module's own work. The reader has no skip of its own: skipping reads the bytes,
// as a host reading its file would.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "stream.h"

namespace tallyscope::bench {

class span_reader final : public stream_reader {
  public:
    explicit span_reader(std::span<const std::uint8_t> content) noexcept : content_(content) {}

    std::size_t read(void* buffer, std::size_t size, abort_callback&) noexcept override {
        const std::size_t count = std::min(size, content_.size() - position_);
        std::memcpy(buffer, content_.data() + position_, count);
        position_ += count;
        return count;
    }

  private:
    std::span<const std::uint8_t> content_;
    std::size_t position_ = 0;
};

// Writes into a buffer whose capacity was reserved beforehand, so that a write allocates only
// when the content outgrows it.
class vector_writer final : public stream_writer {
  public:
    explicit vector_writer(std::size_t capacity) { content_.reserve(capacity); }

    bool write(const void* buffer, std::size_t size, abort_callback&) noexcept override {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        try {
            content_.insert(content_.end(), bytes, bytes + size);
            return true;
        } catch (...) {
            return false;
        }
    }
    void clear() noexcept { content_.clear(); }
    const std::vector<std::uint8_t>& content() const noexcept { return content_; }

  private:
    std::vector<std::uint8_t> content_;
};

}  // namespace tallyscope::bench
