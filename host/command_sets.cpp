/*
 * Checks the menu tables against the reports and resets they index, and flips and displays the
 * monitor switch.
 */
#include "command_sets.h"

namespace tallyscope {

static_assert(report_command_rows.size() == report_count);
static_assert(reset_command_rows.size() == reset_command_count);

void toggle_monitor(std::uint32_t, store& values, const host_services& services) {
    // Off the main thread the flag keeps its value.
    if (services.is_main_thread()) values.cfg_monitor_events = !values.cfg_monitor_events;
}

std::uint32_t mainmenu_commands_monitor_events::display_flags(std::uint32_t) {
    return values().cfg_monitor_events ? std::uint32_t{mainmenu_commands::flag_checked} : 0u;
}

}  // namespace tallyscope
