/*
 * Reads from and writes to byte vectors, with a settable end or limit that makes a stream run
 * short.
 */
#include "memory_stream.h"

#include <algorithm>
#include <cstring>

namespace tallyscope::testing {

std::size_t memory_reader::size() const noexcept { return std::min(end_, content_.size()); }

std::size_t memory_reader::read(void* buffer, std::size_t size_wanted,
                                abort_callback& abort) noexcept {
    aborts_seen.insert(&abort);
    const std::size_t got = std::min(size_wanted, size() - position_);
    // Skipped when nothing is left, so memcpy never gets the null data pointer an empty vector may
    // have.
    if (got > 0) std::memcpy(buffer, content_.data() + position_, got);
    position_ += got;
    return got;
}

bool memory_writer::write(const void* buffer, std::size_t size, abort_callback& abort) noexcept {
    aborts_seen.insert(&abort);
    ++write_calls;
    if (refused_) ++writes_after_refusal;
    const auto* first = static_cast<const std::uint8_t*>(buffer);
    // The inner min keeps the unsigned subtraction from wrapping when the limit is set below what
    // is already stored.
    const std::size_t room = limit_ - std::min(limit_, content.size());
    content.insert(content.end(), first, first + std::min(size, room));
    refused_ = refused_ || size > room;
    return size <= room;
}

}  // namespace tallyscope::testing
