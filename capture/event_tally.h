#pragma once
// How every notification handler tallies: count in both scopes first, then, while the monitor
// is on, write the handler's line. Counting never depends on the monitor.

#include <cstdint>
#include <span>
#include <string_view>

#include "counter_pair.h"
#include "host_services.h"
#include "store.h"

namespace tallyscope {

struct event_row {
    counter_pair counters;
    std::string_view monitor_line;
};

// A notification that carries a code (a starting command, a stop reason): every call counts in
// `any` and keeps its code; a known code also counts in its own row and writes that row's line.
struct coded_event {
    counter_pair any;
    std::uint32_t store::*last_code;
    std::span<const event_row> by_code;
};

// What an unknown code writes instead of a monitor line, monitor on or off.
inline constexpr std::string_view unknown_code_line = "error";

void write_monitor_line(const store& s, const host_services& host, std::string_view line);
void record_event(store& s, const host_services& host, const event_row& event);
void record_coded_event(store& s, const host_services& host, const coded_event& event,
                        std::uint32_t code);

}  // namespace tallyscope
