#pragma once
// The life of a host session: the init hook starts the one-second clock, counts the session,
// recomputes the total averages, stamps the groups that were never stamped and keeps the history
// of host versions; the quit hook stops the clock.

#include <string_view>

#include "host_services.h"
#include "initquit.h"
#include "platform.h"
#include "store.h"

namespace tallyscope {

class start final : public service_static<initquit> {
  public:
    start(store& tallies, host_services& services) noexcept
        : tallies_(tallies), services_(services) {}

    // A host without version information ends the hook with its error after the stamps: the
    // clock runs and the session is counted, the version variables keep their values.
    void on_init() override;
    void on_quit() override;

  private:
    store& tallies_;
    host_services& services_;
};

// The clock's procedure: one second of running time in both scopes, nothing else. The system
// calls it with no context of ours, so it adds to the store of the session last started (none
// before the first start and after its quit).
void CALLBACK on_clock_tick(HWND window, UINT message, UINT_PTR id, DWORD time);

// Steps of the init hook, for the hook and its tests.
void stamp_never_stamped(store& tallies, const SYSTEMTIME& utc) noexcept;
void record_host_version(store& tallies, std::string_view version);

}  // namespace tallyscope
