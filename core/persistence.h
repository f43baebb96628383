#pragma once
// The stored format of the persisted variables: a sequence of records, one per variable, each a
// 16-byte GUID, a 4-byte little-endian payload size n and n payload bytes. There is no header,
// count, version or terminator.

#include <array>
#include <cstdint>

#include "cfg_var.h"
#include "guid.h"
#include "store.h"
#include "stream.h"

namespace tallyscope {

inline constexpr std::size_t guid_size = 16;
using guid_bytes = std::array<std::uint8_t, guid_size>;

// Data1 as 4 bytes little-endian, Data2 and Data3 as 2 bytes little-endian each, then Data4.
guid_bytes encode_guid(const GUID& guid) noexcept;
GUID decode_guid(const guid_bytes& bytes) noexcept;

class config_io {
  public:
    explicit config_io(store& tallies) noexcept : tallies_(tallies) {}

    // Writes one record per variable in list order (the reverse of construction). Errors of the
    // stream go back to the caller unchanged.
    void save(stream_writer& stream, abort_callback& abort);

    // Reads records until the stream ends. A record of an unknown GUID is skipped (and so dropped
    // from the next save); a payload too short for its variable leaves it unchanged; a data error
    // while one variable reads is dropped and that variable keeps its value. A stream that ends
    // inside a GUID ends the restore normally; one that ends inside the size or the payload
    // raises exception_io_data_truncation, and what was restored before stays restored.
    void restore(stream_reader& stream, abort_callback& abort);

  private:
    store& tallies_;
    // Reused by every save, so that only the first one allocates.
    byte_buffer scratch_;
};

}  // namespace tallyscope
