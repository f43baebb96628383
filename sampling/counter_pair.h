#pragma once
// A tally kept in both scopes: a session counter and its persisted twin, named by their members
// in the store, so that behaviour tables can say which pair a row moves.

#include <cstdint>

#include "store.h"

namespace tallyscope {

struct counter_pair {
    std::uint32_t store::*session;
    cfg_uint store::*total;
};

// Adds `amount` to both counters; the addition wraps modulo 2^32, so a negative figure taken as
// unsigned lowers the sums.
inline void add_to_pair(store& s, counter_pair pair, std::uint32_t amount) noexcept {
    s.*pair.session += amount;
    s.*pair.total += amount;
}

inline void raise_pair(store& s, counter_pair pair) noexcept { add_to_pair(s, pair, 1); }

}  // namespace tallyscope
