#include "memory_stream.h"

#include <algorithm>
#include <cstring>

#include "host_guard.h"

namespace tallyscope::standin {

// Neither stream raises anything: the module's restore and save see a short read or a write that
// the host does not keep, and nothing unwinds into a module with an unwinder of its own.
std::size_t memory_reader::read(void* buffer, std::size_t size, abort_callback& abort) noexcept {
    if (abort.is_aborting()) return 0;
    const std::size_t count = std::min(size, content_.size() - position_);
    if (count) std::memcpy(buffer, content_.data() + position_, count);
    position_ += count;
    return count;
}

bool memory_writer::write(const void* buffer, std::size_t size, abort_callback& abort) noexcept {
    if (!complete_ || abort.is_aborting()) {
        complete_ = false;
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    complete_ = answer_module(false, [&] {
        content_.insert(content_.end(), bytes, bytes + size);
        return true;
    });
    return complete_;
}

}  // namespace tallyscope::standin
