/*
 * Carries a handler's event_row into the store and the console; record_coded_event first raises
 * the overall pair, then passes a known code's row to record_event.
 */
#include "event_tally.h"

namespace tallyscope {

void write_monitor_line(const store& s, const host_services& host, std::string_view line) {
    if (s.cfg_monitor_events) host.console_print(line);
}

void record_event(store& s, const host_services& host, const event_row& event) {
    raise_pair(s, event.counters);
    write_monitor_line(s, host, event.monitor_line);
}

void record_coded_event(store& s, const host_services& host, const coded_event& event,
                        std::uint32_t code) {
    raise_pair(s, event.any);
    s.*event.last_code = code;
    // With the four stop reasons, codes 0 to 3 pick a row; 4 is unknown, yet already counted and
    // kept.
    if (code < event.by_code.size())
        record_event(s, host, event.by_code[code]);
    else
        host.console_print(unknown_code_line);
}

}  // namespace tallyscope
