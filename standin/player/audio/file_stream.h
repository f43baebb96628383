#pragma once
// A read-only TagLib stream over a file opened once, so that recognising the file and reading it
// share one open file. The stream keeps its position itself and reads through a block of the file
// it holds, so the many small seeks, tells and reads with which every reader probes the first
// bytes cost no call to the system.

#include <tbytevector.h>
#include <tiostream.h>

#include <string>

namespace tallyscope::audio {

class file_stream final : public TagLib::IOStream {
  public:
    // Takes `descriptor`, open for reading a regular file of `size` bytes, and closes it when
    // destroyed; `name` is what name() gives.
    file_stream(int descriptor, long size, std::string name);
    ~file_stream() override;
    file_stream(const file_stream&) = delete;
    file_stream& operator=(const file_stream&) = delete;

    TagLib::FileName name() const override { return name_.c_str(); }
    // At most `length` bytes from the position; fewer at the end of the file, none past it or on a
    // read error.
    TagLib::ByteVector readBlock(unsigned long length) override;
    // The stream is read-only: writes change nothing.
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long = 0, unsigned long = 0) override {}
    void removeBlock(unsigned long = 0, unsigned long = 0) override {}
    void truncate(long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return descriptor_ >= 0; }
    // A position before the start is taken as the start; one past the end reads nothing.
    void seek(long offset, Position from = Beginning) override;
    long tell() const override { return position_; }
    long length() override { return size_; }

  private:
    // Reads the block that starts at `offset` into the held block; false on a read error.
    bool fill(long offset);

    int descriptor_;
    long size_;
    std::string name_;
    long position_ = 0;
    TagLib::ByteVector block_;
    long block_start_ = 0;
};

}  // namespace tallyscope::audio
