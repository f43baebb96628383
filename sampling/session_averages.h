#pragma once

#include "store.h"

namespace tallyscope {

// Recomputes the session averages from the session sums, divided by the session's tracks
// started. Does nothing while that count is 0, which only a count wrapped past 4294967295 can
// bring about here.
void recompute_session_averages(store& s) noexcept;

}  // namespace tallyscope
