#pragma once
// What the module does for one second of playing, as the system and the host reach it: the
// clock's tick through its timer procedure pointer, and the playback-time notification through
// the module's edge, which the module puts before its handler.

#include <cstddef>

#include "bench_host.h"
#include "module_edge.h"
#include "play_callback_tallyscope.h"
#include "service_edges.h"
#include "session_lifecycle.h"
#include "store.h"

namespace tallyscope::bench {

class module_seconds {
  public:
    module_seconds();
    module_seconds(const module_seconds&) = delete;
    module_seconds& operator=(const module_seconds&) = delete;
    ~module_seconds();

    // `seconds` ticks, each followed by a notification.
    void pass(std::size_t seconds);

  private:
    bench_host host_;
    store tallies_;
    start session_;
    play_callback_tallyscope handler_;
    module_edge edge_;
    play_callback_edge reached_;
};

}  // namespace tallyscope::bench
