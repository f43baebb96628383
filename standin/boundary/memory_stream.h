#pragma once
// The streams through which the host hands the module its stored configuration and takes it back.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "stream.h"

namespace tallyscope::standin {

using byte_vector = std::vector<std::uint8_t>;

class memory_reader final : public stream_reader {
  public:
    explicit memory_reader(std::span<const std::uint8_t> content) : content_(content) {}
    std::size_t read(void* buffer, std::size_t size, abort_callback& abort) noexcept override;

  private:
    std::span<const std::uint8_t> content_;
    std::size_t position_ = 0;
};

class memory_writer final : public stream_writer {
  public:
    bool write(const void* buffer, std::size_t size, abort_callback& abort) noexcept override;
    const byte_vector& content() const noexcept { return content_; }
    // False once a write was aborted or could not be kept: the content is not the whole stream.
    bool complete() const noexcept { return complete_; }

  private:
    byte_vector content_;
    bool complete_ = true;
};

}  // namespace tallyscope::standin
