#pragma once
// The nine total averages, derived from the persisted sums and the count of tracks started since
// the last averages reset. Never persisted: the init hook and every new track recompute them.

#include "store.h"

namespace tallyscope {

// Does nothing while cfg_tracks_started is 0, so the averages keep what they hold. Counters enter
// double quotients as unsigned values; file size and compression are integer quotients; the
// played percentage follows IEEE arithmetic (infinite or not a number when the average length
// is 0).
void recompute_total_averages(store& tallies) noexcept;

// Sets the nine total averages to 0, as the averages reset leaves them.
void clear_total_averages(store& tallies) noexcept;

}  // namespace tallyscope
