#include "memory_stream.h"

#include <algorithm>
#include <cstring>

namespace tallyscope::testing {

std::size_t memory_reader::size() const noexcept { return std::min(end_, content_.size()); }

std::size_t memory_reader::read(void* buffer, std::size_t size_wanted, abort_callback& abort) {
    aborts_seen.insert(&abort);
    const std::size_t got = std::min(size_wanted, size() - position_);
    if (got > 0) std::memcpy(buffer, content_.data() + position_, got);
    position_ += got;
    return got;
}

void memory_writer::write(const void* buffer, std::size_t size, abort_callback& abort) {
    aborts_seen.insert(&abort);
    ++write_calls;
    const auto* first = static_cast<const std::uint8_t*>(buffer);
    const std::size_t room = limit_ - std::min(limit_, content.size());
    content.insert(content.end(), first, first + std::min(size, room));
    if (size > room) throw exception_write_failed();
}

}  // namespace tallyscope::testing
