/*
 * Writes the variables of a store as consecutive records and reads such records back. A save lets
 * each writer fill a scratch buffer first, because the size goes out ahead of the payload. A
 * restore finds each record's variable by GUID and lends it a view that ends with the payload, so
 * no variable can read into the next record. The order of the records therefore does not matter,
 * and a variable without a record keeps its value.
 */
#include "persistence.h"

#include <algorithm>
#include <map>

namespace tallyscope {

namespace {

// Shifts make the byte order independent of the machine: 0x0102 with size 2 is stored as 02 01.
void put_le(std::uint8_t* out, std::uint32_t value, int size) noexcept {
    for (int i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Starts from the last, most significant byte: 02 01 gives 0x01 first, then 0x0102.
std::uint32_t get_le(const std::uint8_t* in, int size) noexcept {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | in[i];
    return value;
}

// The part of the stream that holds one record's payload: a variable reads at most that much and
// the restore skips what it left.
class payload_view final : public stream_reader {
  public:
    payload_view(stream_reader& stream, std::uint32_t size) noexcept
        : stream_(stream), left_(size) {}

    std::size_t read(void* buffer, std::size_t size, abort_callback& abort) noexcept override {
        // With 3 bytes left, a request for 256 becomes one for 3. That short result is what ends
        // the chunk loop of cfg_string.
        const std::size_t want = std::min<std::size_t>(size, left_);
        if (want == 0) return 0;
        const std::size_t got = stream_.read(buffer, want, abort);
        // Goes down by what arrived, not by what was asked, so left() stays exact for the skip
        // after a short read.
        left_ -= static_cast<std::uint32_t>(got);
        return got;
    }

    std::uint32_t left() const noexcept { return left_; }

  private:
    stream_reader& stream_;
    std::uint32_t left_;
};

void restore_one(cfg_var_reader& var, stream_reader& stream, std::uint32_t size,
                 abort_callback& abort) {
    payload_view payload(stream, size);
    try {
        var.set_data_raw(payload, abort);
    } catch (const exception_io_data&) {
        // A payload that does not read as this variable's type only costs this variable its value.
    }
    // Runs after a dropped data error too, so that the stream stands at the next GUID. A 6-byte
    // payload read by a 4-byte counter leaves 2 bytes to skip.
    stream.skip_object(payload.left(), abort);
}

}  // namespace

guid_bytes encode_guid(const GUID& guid) noexcept {
    guid_bytes out{};
    put_le(out.data(), guid.Data1, 4);
    put_le(out.data() + 4, guid.Data2, 2);
    put_le(out.data() + 6, guid.Data3, 2);
    std::copy(std::begin(guid.Data4), std::end(guid.Data4), out.begin() + 8);
    return out;
}

GUID decode_guid(const guid_bytes& bytes) noexcept {
    GUID guid{get_le(bytes.data(), 4),
              static_cast<std::uint16_t>(get_le(bytes.data() + 4, 2)),
              static_cast<std::uint16_t>(get_le(bytes.data() + 6, 2)),
              {}};
    std::copy(bytes.begin() + 8, bytes.end(), std::begin(guid.Data4));
    return guid;
}

void config_io::save(stream_writer& stream, abort_callback& abort) {
    for (const cfg_var_writer* var = tallies_.lists.writers; var; var = var->get_next()) {
        scratch_.clear();
        var->get_data_raw(scratch_);
        const guid_bytes guid = encode_guid(var->get_guid());
        std::uint8_t size[4];
        put_le(size, static_cast<std::uint32_t>(scratch_.size()), 4);
        // A stream that could not keep a piece is not whole, and the host that lent it knows.
        if (!stream.write(guid.data(), guid.size(), abort) ||
            !stream.write(size, sizeof size, abort) ||
            (!scratch_.empty() && !stream.write(scratch_.data(), scratch_.size(), abort)))
            return;
    }
}

void config_io::restore(stream_reader& stream, abort_callback& abort) {
    std::map<GUID, cfg_var_reader*> by_guid;
    // emplace keeps the first entry of a GUID, so among duplicates the variable constructed last
    // would win.
    for (cfg_var_reader* var = tallies_.lists.readers; var; var = var->get_next())
        by_guid.emplace(var->get_guid(), var);

    for (;;) {
        guid_bytes guid{};
        if (stream.read(guid.data(), guid.size(), abort) < guid.size()) return;
        std::uint8_t size_bytes[4];
        stream.read_object(size_bytes, sizeof size_bytes, abort);
        const std::uint32_t size = get_le(size_bytes, 4);
        const auto found = by_guid.find(decode_guid(guid));
        if (found == by_guid.end())
            stream.skip_object(size, abort);
        else
            restore_one(*found->second, stream, size, abort);
    }
}

}  // namespace tallyscope
