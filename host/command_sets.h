#pragma once
// The three command sets of the menu: the reports, the resets and the monitor switch.

#include "menu_commands.h"
#include "report_index.h"
#include "resets.h"

namespace tallyscope {

// The nine report commands; the command index is the report index. Each report runs the
// main-thread check itself and writes nothing when it fails.
class mainmenu_commands_tallyscope final : public mainmenu_commands_table {
  public:
    mainmenu_commands_tallyscope(store& values, host_services& services) noexcept
        : mainmenu_commands_table(report_commands, write_report, values, services) {}
};

// The "Reset" submenu: each command clears one group of totals, or all of them.
class mainmenu_commands_reset final : public mainmenu_commands_table {
  public:
    mainmenu_commands_reset(store& values, host_services& services) noexcept
        : mainmenu_commands_table(reset_commands, run_reset, values, services) {}
};

// Flips the monitor switch after the main-thread check; writes nothing.
void toggle_monitor(std::uint32_t index, store& values, const host_services& services);

// "Monitor events": switches the console echo of every counted notification on and off, shown
// with a check mark while it is on.
class mainmenu_commands_monitor_events final : public mainmenu_commands_table {
  public:
    mainmenu_commands_monitor_events(store& values, host_services& services) noexcept
        : mainmenu_commands_table(monitor_commands, toggle_monitor, values, services) {}

  private:
    std::uint32_t display_flags(std::uint32_t index) override;
};

}  // namespace tallyscope
