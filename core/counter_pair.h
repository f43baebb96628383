#pragma once
// A tally kept in both scopes: a session counter and its persisted twin, named by their members
// in the store, so that behaviour tables can say which pair a row moves and report tables which
// pair a line reads.

#include <cstdint>

#include "store.h"

namespace tallyscope {

// The session scope is the in-memory twins, the total scope the persisted variables.
enum class scope : std::uint8_t { session, total };

struct counter_pair {
    std::uint32_t store::*session = nullptr;
    cfg_uint store::*total = nullptr;

    std::uint32_t read(const store& values, scope in) const noexcept {
        return in == scope::session ? values.*session : (values.*total).get();
    }
    void write(store& values, scope in, std::uint32_t value) const noexcept {
        if (in == scope::session)
            values.*session = value;
        else
            values.*total = value;
    }
};

// The pair `name`: session_name and cfg_name.
#define TALLYSCOPE_TWINS(name)                                                 \
    ::tallyscope::counter_pair {                                               \
        &::tallyscope::store::session_##name, &::tallyscope::store::cfg_##name \
    }

// Adds `amount` to both counters; the addition wraps modulo 2^32, so a negative figure taken as
// unsigned lowers the sums.
inline void add_to_pair(store& s, counter_pair pair, std::uint32_t amount) noexcept {
    s.*pair.session += amount;
    s.*pair.total += amount;
}

inline void raise_pair(store& s, counter_pair pair) noexcept { add_to_pair(s, pair, 1); }

}  // namespace tallyscope
