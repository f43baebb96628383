#include "resets.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <type_traits>

#include "averages.h"
#include "platform.h"
#include "reset_stamp.h"

namespace tallyscope {

namespace {

// A group of totals as a reset clears it: its variables as the catalogue says, then its stamp and
// the values derived from it.
struct reset_group {
    var_group group;
    const stamp_fields* stamp;
    void (*clear_derived)(store&) noexcept;
};

constexpr reset_group times_group{var_group::times, &times_stamp, nullptr};
constexpr reset_group versions_group{var_group::versions, nullptr, nullptr};
constexpr reset_group events_group{var_group::events, &events_stamp, nullptr};
constexpr reset_group averages_group{var_group::averages, &averages_stamp, clear_total_averages};
constexpr reset_group codecs_group{var_group::codecs, &codecs_stamp, nullptr};

struct reset_command {
    LPCWSTR caption;
    LPCWSTR text;
    std::string_view line_on_yes;
    std::span<const reset_group* const> groups;
};

constexpr const reset_group* times_groups[] = {&times_group, &versions_group};
constexpr const reset_group* events_groups[] = {&events_group};
constexpr const reset_group* averages_groups[] = {&averages_group};
constexpr const reset_group* codecs_groups[] = {&codecs_group};
// Everything but the version record, which describes the installation rather than a tally.
constexpr const reset_group* complete_groups[] = {&times_group, &events_group, &averages_group,
                                                  &codecs_group};

// Only counters go to 0 or 1 and only texts are emptied; what no group holds stays as it is.
constexpr bool resets_fit_types(const catalogue_row& row) {
    if (row.group == var_group::none) return row.on_reset == reset_to::kept;
    if (row.type == var_type::text) return row.on_reset == reset_to::empty;
    return row.type == var_type::u32 && row.on_reset != reset_to::kept &&
           row.on_reset != reset_to::empty;
}
static_assert(std::ranges::all_of(catalogue, resets_fit_types));

// clang-format off
constexpr std::array<reset_command, reset_command_count> reset_commands{{
    {PLATFORM_WIDE("Reset total times"), PLATFORM_WIDE("Are you sure to reset total times?"), "Total times resetted", times_groups},
    {PLATFORM_WIDE("Reset total events"), PLATFORM_WIDE("Are you sure to reset total events?"), "Total events resetted", events_groups},
    {PLATFORM_WIDE("Reset total averages"), PLATFORM_WIDE("Are you sure to reset total averages?"), "Total averages resetted", averages_groups},
    {PLATFORM_WIDE("Reset total codecs"), PLATFORM_WIDE("Are you sure to reset total codecs?"), "Total codecs resetted", codecs_groups},
    {PLATFORM_WIDE("Complete Reset"), PLATFORM_WIDE("Are you sure to reset completely?"), "Completely resetted", complete_groups},
}};
// clang-format on

void clear(const reset_group& group, store& values) {
    for_each_var(values.lists, [&group](auto& var) {
        const catalogue_row& row = var.row();
        if (row.group != group.group) return;
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(var)>, cfg_string>) {
            var = "";
        } else if constexpr (std::is_same_v<std::remove_cvref_t<decltype(var)>, cfg_uint>) {
            if (row.on_reset == reset_to::zero) var = 0;
            if (row.on_reset == reset_to::one) var = 1;
        }
    });
    if (group.clear_derived) group.clear_derived(values);
}

}  // namespace

void run_reset(std::uint32_t index, store& values, const host_services& services) {
    if (index >= reset_commands.size() || !services.is_main_thread()) return;
    const auto& command = reset_commands[index];
    // The box is modal: ticks and notifications go on counting until the answer, and the
    // clearing below covers them too.
    if (MessageBoxW(nullptr, command.text, command.caption, MB_YESNO) != IDYES) {
        services.console_print("Aborted!");
        return;
    }
    for (const auto* group : command.groups) clear(*group, values);
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    for (const auto* group : command.groups)
        if (group->stamp) write_stamp(values, *group->stamp, utc);
    services.console_print(command.line_on_yes);
}

}  // namespace tallyscope
