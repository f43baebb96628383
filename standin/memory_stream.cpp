/*
 * Copies bytes from and to a buffer in memory, checking for an abort before anything changes.
 */
#include "memory_stream.h"

#include <algorithm>
#include <cstring>

namespace tallyscope::standin {

std::size_t memory_reader::read(void* buffer, std::size_t size, abort_callback& abort) {
    abort.check();
    // Short near the end, then 0: with 10 bytes held, position 8 and size 4, count is 2.
    const std::size_t count = std::min(size, content_.size() - position_);
    if (count) std::memcpy(buffer, content_.data() + position_, count);
    position_ += count;
    return count;
}

void memory_writer::write(const void* buffer, std::size_t size, abort_callback& abort) {
    abort.check();
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    content_.insert(content_.end(), bytes, bytes + size);
}

}  // namespace tallyscope::standin
