/*
 * Feeds a file to its consumer through read() and skip(), which share one position and one failure
 * text. The first failure is kept, and from then on both calls return 0, as they do while the
 * abort callback reports an abort. Exceptions are caught inside, since both calls are noexcept.
 */
#include "store_reader.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "durable_file.h"

namespace tallyscope::standin {

namespace {

std::string reason(const std::string& step, int code) {
    return code ? step + ": " + std::generic_category().message(code) : step;
}

}  // namespace

store_reader::store_reader(const std::filesystem::path& file, std::uint64_t size) : size_(size) {
    // Cleared first, so that a stream failure which sets no errno is not explained by an older
    // error.
    errno = 0;
    in_.open(file, std::ios::binary);
    if (!in_) throw file_error(reason("cannot open it for reading", errno));
}

void store_reader::fail(int code) noexcept {
    if (!failure_.empty()) return;
    try {
        failure_ = reason("cannot read it", code);
    } catch (...) {
        failure_ = "cannot read it";  // short enough to need no memory of its own
    }
}

std::size_t store_reader::read(void* buffer, std::size_t size, abort_callback& abort) noexcept {
    if (!failure_.empty() || abort.is_aborting() || size == 0) return 0;
    try {
        errno = 0;
        in_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
        const int code = errno;
        const auto got = static_cast<std::size_t>(in_.gcount());
        position_ += got;
        // Reaching the end sets only the eof and fail bits, so a short last piece is no failure.
        if (in_.bad()) fail(code);
        return got;
    } catch (...) {
        fail(0);
        return 0;
    }
}

std::uint64_t store_reader::skip(std::uint64_t size, abort_callback& abort) noexcept {
    if (!failure_.empty() || abort.is_aborting()) return 0;
    // Cut to what is left: with size 100 and position 90, skipping 20 moves 10. The comparison
    // keeps the unsigned subtraction from wrapping.
    const std::uint64_t count = std::min(size, size_ > position_ ? size_ - position_ : 0);
    // At the end the stream may have failed already, for having met it.
    if (count == 0) return 0;
    try {
        errno = 0;
        in_.seekg(static_cast<std::streamoff>(count), std::ios::cur);
        if (!in_) {
            fail(errno);
            return 0;
        }
    } catch (...) {
        fail(0);
        return 0;
    }
    position_ += count;
    return count;
}

}  // namespace tallyscope::standin
