#pragma once
// Byte streams through which the host hands a component its stored configuration, and the abort
// token that every stream operation receives. Their operations raise nothing, since the side that
// calls them may have an unwinder of its own: a stream that fails says so by its result (a short
// read or skip, a write that returns false), and the non-virtual helpers raise the failure in the
// caller's own module.

#include <cstddef>
#include <cstdint>

#include "exceptions.h"

class abort_callback {
  public:
    virtual bool is_aborting() const noexcept = 0;
    // Raises exception_aborted when the operation has been cancelled.
    void check() const {
        if (is_aborting()) throw exception_aborted();
    }

  protected:
    ~abort_callback() = default;
};

// An abort token that never aborts.
class abort_callback_dummy final : public abort_callback {
  public:
    bool is_aborting() const noexcept override { return false; }
};

class stream_reader {
  public:
    // Reads up to `size` bytes; returns how many were read, fewer only at the end of the stream or
    // when it failed or was aborted.
    virtual std::size_t read(void* buffer, std::size_t size, abort_callback& abort) noexcept = 0;
    // Reads exactly `size` bytes or raises exception_io_data_truncation. Not virtual: the failure
    // is raised in the caller's own module, so it never has to unwind across a module boundary.
    void read_object(void* buffer, std::size_t size, abort_callback& abort) {
        if (read(buffer, size, abort) != size) throw exception_io_data_truncation();
    }
    // Skips up to `size` bytes; returns how many were skipped, fewer as for read.
    virtual std::uint64_t skip(std::uint64_t size, abort_callback& abort) noexcept {
        unsigned char scratch[4096];
        std::uint64_t done = 0;
        while (done < size) {
            const std::size_t want = size - done < sizeof scratch
                                         ? static_cast<std::size_t>(size - done)
                                         : sizeof scratch;
            const std::size_t got = read(scratch, want, abort);
            done += got;
            if (got < want) break;
        }
        return done;
    }
    // Skips exactly `size` bytes or raises exception_io_data_truncation; not virtual, as above.
    void skip_object(std::uint64_t size, abort_callback& abort) {
        if (skip(size, abort) != size) throw exception_io_data_truncation();
    }

  protected:
    ~stream_reader() = default;
};

class stream_writer {
  public:
    // Writes `size` bytes; false when the stream could not keep them all (it failed or was
    // aborted), and then the stream is not whole and the writer stops.
    virtual bool write(const void* buffer, std::size_t size, abort_callback& abort) noexcept = 0;

  protected:
    ~stream_writer() = default;
};
