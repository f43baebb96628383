#pragma once
// Persisted variables: values identified by a GUID that the host's configuration store keeps for
// the component. Each one is both a reader (takes its value from a stored payload) and a writer
// (produces its payload); constructing it links it at the head of both lists, so the lists run
// in the reverse of construction order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "catalogue.h"
#include "guid.h"
#include "stream.h"

namespace tallyscope {

class cfg_var_reader;
class cfg_var_writer;

struct cfg_var_lists {
    cfg_var_reader* readers = nullptr;
    cfg_var_writer* writers = nullptr;
};

using byte_buffer = std::vector<std::uint8_t>;

class cfg_var_reader {
  public:
    cfg_var_reader(const GUID& guid, cfg_var_lists& lists) noexcept
        : guid_(guid), next_(lists.readers) {
        lists.readers = this;
    }
    cfg_var_reader(const cfg_var_reader&) = delete;
    cfg_var_reader& operator=(const cfg_var_reader&) = delete;

    const GUID& get_guid() const noexcept { return guid_; }
    cfg_var_reader* get_next() const noexcept { return next_; }

    // Takes the value from `stream`, which holds exactly the record's payload; a payload too
    // short for the type leaves the value unchanged.
    virtual void set_data_raw(stream_reader& stream, abort_callback& abort) = 0;

  protected:
    ~cfg_var_reader() = default;

  private:
    GUID guid_;
    cfg_var_reader* next_;
};

class cfg_var_writer {
  public:
    cfg_var_writer(const GUID& guid, cfg_var_lists& lists) noexcept
        : guid_(guid), next_(lists.writers) {
        lists.writers = this;
    }
    cfg_var_writer(const cfg_var_writer&) = delete;
    cfg_var_writer& operator=(const cfg_var_writer&) = delete;

    const GUID& get_guid() const noexcept { return guid_; }
    cfg_var_writer* get_next() const noexcept { return next_; }

    // Appends the payload to `out`.
    virtual void get_data_raw(byte_buffer& out) const = 0;

  protected:
    ~cfg_var_writer() = default;

  private:
    GUID guid_;
    cfg_var_writer* next_;
};

class cfg_var : public cfg_var_reader, public cfg_var_writer {
  public:
    cfg_var(const catalogue_row& row, cfg_var_lists& lists) noexcept
        : cfg_var_reader(row.guid, lists), cfg_var_writer(row.guid, lists), row_(row) {}

    const catalogue_row& row() const noexcept { return row_; }
    using cfg_var_reader::get_guid;

  protected:
    ~cfg_var() = default;

  private:
    const catalogue_row& row_;
};

// An unsigned 32-bit counter (stored as 4 bytes little-endian) or a switch (one byte, any nonzero
// byte reads as true). Counters wrap from 4294967295 to 0.
template <class T>
class cfg_int_t final : public cfg_var {
    static_assert(std::is_same_v<T, std::uint32_t> || std::is_same_v<T, bool>);

  public:
    cfg_int_t(const catalogue_row& row, cfg_var_lists& lists) noexcept
        : cfg_var(row, lists), value_(static_cast<T>(row.default_value)) {}

    T get() const noexcept { return value_; }
    operator T() const noexcept { return value_; }  // NOLINT(google-explicit-constructor)
    cfg_int_t& operator=(T value) noexcept {
        value_ = value;
        return *this;
    }
    cfg_int_t& operator+=(std::uint32_t delta) noexcept requires std::is_same_v<T, std::uint32_t> {
        value_ += delta;
        return *this;
    }
    cfg_int_t& operator++() noexcept requires std::is_same_v<T, std::uint32_t> {
        ++value_;
        return *this;
    }

    void set_data_raw(stream_reader& stream, abort_callback& abort) override {
        std::uint8_t bytes[sizeof(std::uint32_t)];
        if constexpr (std::is_same_v<T, bool>) {
            stream.read_object(bytes, 1, abort);
            value_ = bytes[0] != 0;
        } else {
            stream.read_object(bytes, 4, abort);
            value_ = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                     std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
        }
    }

    void get_data_raw(byte_buffer& out) const override {
        if constexpr (std::is_same_v<T, bool>) {
            out.push_back(value_ ? 1 : 0);
        } else {
            for (int shift = 0; shift < 32; shift += 8)
                out.push_back(static_cast<std::uint8_t>(value_ >> shift));
        }
    }

  private:
    T value_;
};

using cfg_uint = cfg_int_t<std::uint32_t>;
using cfg_bool = cfg_int_t<bool>;

// A UTF-8 text of any length, stored as its bytes with no terminator and no length prefix.
class cfg_string final : public cfg_var {
  public:
    cfg_string(const catalogue_row& row, cfg_var_lists& lists) : cfg_var(row, lists) {}

    const std::string& get() const noexcept { return value_; }
    std::string_view view() const noexcept { return value_; }
    bool is_empty() const noexcept { return value_.empty(); }
    cfg_string& operator=(std::string_view text) {
        value_.assign(text);
        return *this;
    }
    cfg_string& operator+=(std::string_view text) {
        value_.append(text);
        return *this;
    }

    // Reads the payload in chunks of 256 bytes until a chunk comes back short, then keeps the
    // text up to its first zero byte.
    void set_data_raw(stream_reader& stream, abort_callback& abort) override {
        std::string text;
        char chunk[256];
        for (;;) {
            const std::size_t got = stream.read(chunk, sizeof chunk, abort);
            text.append(chunk, got);
            if (got < sizeof chunk) break;
        }
        const auto zero = text.find('\0');
        if (zero != std::string::npos) text.resize(zero);
        value_ = std::move(text);
    }

    void get_data_raw(byte_buffer& out) const override {
        out.insert(out.end(), value_.begin(), value_.end());
    }

  private:
    std::string value_;
};

// Calls `visit` with every persisted variable of `lists` as its own type (cfg_uint&, cfg_bool& or
// cfg_string&), in list order: the reverse of construction.
template <class Visitor>
void for_each_var(const cfg_var_lists& lists, Visitor&& visit) {
    for (cfg_var_reader* reader = lists.readers; reader; reader = reader->get_next()) {
        auto& var = static_cast<cfg_var&>(*reader);
        switch (var.row().type) {
            case var_type::u32:
                visit(static_cast<cfg_uint&>(var));
                break;
            case var_type::boolean:
                visit(static_cast<cfg_bool&>(var));
                break;
            case var_type::text:
                visit(static_cast<cfg_string&>(var));
                break;
        }
    }
}

}  // namespace tallyscope
