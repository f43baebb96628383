#include "file_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tallyscope::audio {
namespace {

// Large enough for the headers every reader probes and for the frames and pages that readers step
// through one by one. A block starts at a multiple of `block_alignment` at or before the position
// asked for, so that a reader stepping backwards from the end (as the MPEG and Ogg readers do)
// finds the bytes before its last read still held.
constexpr long block_size = 16 * 1024;
constexpr long block_alignment = 4 * 1024;
// A longer read than this may not fit in the block that starts before it: it goes to the file.
constexpr long longest_held_read = block_size - block_alignment;

// Reads up to `length` bytes at `offset` into `into`; the count read, or -1 on a read error.
long read_at(int descriptor, long offset, long length, char* into) {
    long done = 0;
    while (done < length) {
        const auto got =
            ::pread(descriptor, into + done, static_cast<size_t>(length - done), offset + done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += got;
    }
    return done;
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
    if (!block_) block_ = std::make_unique_for_overwrite<char[]>(block_size);
    block_start_ = offset - offset % block_alignment;
    const long got = read_at(descriptor_, block_start_, std::min(block_size, size_ - block_start_),
                             block_.get());
    block_length_ = got < 0 ? 0 : got;
    return got >= 0;
}

TagLib::ByteVector file_stream::readBlock(unsigned long length) {
    // position_ stays within [0, size_], so what is left is never negative.
    const auto left = static_cast<unsigned long>(size_ - position_);
    const long wanted = static_cast<long>(std::min(length, left));
    if (wanted <= 0) return {};
    if (wanted > longest_held_read) {
        TagLib::ByteVector direct(static_cast<unsigned int>(wanted));
        const long got = read_at(descriptor_, position_, wanted, direct.data());
        if (got <= 0) return {};
        direct.resize(static_cast<unsigned int>(got));
        position_ += got;
        return direct;
    }
    const bool held =
        position_ >= block_start_ && position_ + wanted <= block_start_ + block_length_;
    if (!held && !fill(position_)) return {};
    const long from = position_ - block_start_;
    const long count = std::clamp(block_length_ - from, 0L, wanted);
    position_ += count;
    return TagLib::ByteVector(block_.get() + from, static_cast<unsigned int>(count));
}

}  // namespace tallyscope::audio
