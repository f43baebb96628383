#include "file_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tallyscope::audio {
namespace {

// Large enough for the headers every reader probes and for the frames and pages that readers step
// through one by one; a longer read goes to the file directly.
constexpr long block_size = 16 * 1024;

// Reads `length` bytes at `offset` into `into` (sized to what was read); false on a read error.
bool read_at(int descriptor, long offset, long length, TagLib::ByteVector& into) {
    into.resize(static_cast<unsigned int>(length));
    long done = 0;
    while (done < length) {
        const auto got = ::pread(descriptor, into.data() + done, static_cast<size_t>(length - done),
                                 offset + done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            into.resize(static_cast<unsigned int>(done));
            return got == 0;
        }
        done += got;
    }
    return true;
}

}  // namespace

file_stream::file_stream(int descriptor, long size, std::string name)
    : descriptor_(descriptor), size_(size), name_(std::move(name)) {}

file_stream::~file_stream() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

void file_stream::seek(long offset, Position from) {
    const long base = from == Beginning ? 0 : from == Current ? position_ : size_;
    // Offsets come from the file's own fields: a sum past the range of long is taken as the end.
    long target = 0;
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : size_;
    position_ = std::clamp(target, 0L, size_);
}

bool file_stream::fill(long offset) {
    block_start_ = offset;
    return read_at(descriptor_, offset, std::min(block_size, size_ - offset), block_);
}

TagLib::ByteVector file_stream::readBlock(unsigned long length) {
    // position_ stays within [0, size_], so what is left is never negative.
    const auto left = static_cast<unsigned long>(size_ - position_);
    const long wanted = static_cast<long>(std::min(length, left));
    if (wanted <= 0) return {};
    const long block_end = block_start_ + static_cast<long>(block_.size());
    const bool held = position_ >= block_start_ && position_ + wanted <= block_end;
    if (!held) {
        if (wanted > block_size) {
            TagLib::ByteVector direct;
            read_at(descriptor_, position_, wanted, direct);
            position_ += static_cast<long>(direct.size());
            return direct;
        }
        if (!fill(position_)) return {};
    }
    const auto from = static_cast<unsigned int>(position_ - block_start_);
    const auto count =
        static_cast<unsigned int>(std::min<long>(wanted, static_cast<long>(block_.size()) - from));
    position_ += count;
    return TagLib::ByteVector(block_, from, count);
}

}  // namespace tallyscope::audio
