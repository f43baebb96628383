#pragma once
// The three command sets of the menu as tables, and the behaviour they share: identity, names,
// descriptions and placement come from the set's rows; each set says what executing does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "host_services.h"
#include "mainmenu.h"
#include "menu_groups.h"
#include "report_index.h"
#include "service.h"
#include "store.h"

namespace tallyscope {

struct command_row {
    GUID guid;
    std::string_view name;
    std::string_view description;
};

struct command_set {
    GUID parent;
    std::uint32_t sort_priority;
    std::span<const command_row> commands;
};

// The report commands, taken from the reports: the index of a row is the index of the report it
// writes.
inline constexpr auto report_command_rows = [] {
    std::array<command_row, report_count> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = {report_table[i].menu_guid, report_table[i].menu_name,
                   report_table[i].description};
    return rows;
}();

// clang-format off
// The index of a row is also the index of the reset it runs.
inline constexpr std::array<command_row, 5> reset_command_rows{{
    {"{2928A5D3-7C81-4B98-8ED4-8B44698F26E5}"_guid, "Reset total times", "Reset only total times items"},
    {"{8430658D-54A7-40A9-9A2C-4EB51D6E298D}"_guid, "Reset total events", "Reset only total events items"},
    {"{BEC7E397-05C5-4A6B-8923-430B5695526A}"_guid, "Reset total averages", "Reset only total averages items"},
    {"{1D6AF6F1-7EA8-4D89-AB10-50BA9A7448FD}"_guid, "Reset total codecs", "Reset only total codecs items"},
    {"{8730ADA0-16C3-4603-B882-0D1E44C1E51C}"_guid, "Complete reset", "Reset all items completely"},
}};

inline constexpr std::array<command_row, 1> monitor_command_rows{{
    {"{F5DD98F8-4237-4AE0-B2A0-79DAD011DD05}"_guid, "Monitor events", "Permanent monitoring of callbacks."},
}};
// clang-format on

inline constexpr command_set report_commands{
    submenu_group.guid, mainmenu_commands::sort_priority_dontcare, report_command_rows};
inline constexpr command_set reset_commands{
    reset_submenu_group.guid, mainmenu_commands::sort_priority_dontcare, reset_command_rows};
inline constexpr command_set monitor_commands{
    submenu_group.guid, mainmenu_commands::sort_priority_last, monitor_command_rows};

// A command set answered from its table. Executing a command in range runs the set's action with
// the command index; an index beyond the set gets the all-zero GUID, no name, no description and
// no action.
class mainmenu_commands_table : public service_static<mainmenu_commands> {
  public:
    using action = void (*)(std::uint32_t index, store& values, const host_services& services);

    mainmenu_commands_table(const command_set& set, action run, store& values,
                            host_services& services) noexcept
        : set_(set), run_(run), values_(values), services_(services) {}

    std::uint32_t get_command_count() override;
    GUID get_command(std::uint32_t index) override;
    void get_name(std::uint32_t index, string_base& out) override;
    bool get_description(std::uint32_t index, string_base& out) override;
    GUID get_parent() override { return set_.parent; }
    std::uint32_t get_sort_priority() override { return set_.sort_priority; }
    bool get_display(std::uint32_t index, string_base& text, std::uint32_t& flags) override;
    // The host's callback object is not used.
    void execute(std::uint32_t index, service_ptr callback) override;

  protected:
    // The display flags of a command in range; none unless a set says otherwise.
    virtual std::uint32_t display_flags(std::uint32_t index);
    const store& values() const noexcept { return values_; }

  private:
    bool in_range(std::uint32_t index) const noexcept { return index < set_.commands.size(); }

    const command_set& set_;
    action run_;
    store& values_;
    host_services& services_;
};

}  // namespace tallyscope
