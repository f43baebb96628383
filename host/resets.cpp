#include "resets.h"

#include <array>
#include <span>
#include <string_view>

#include "platform.h"
#include "reset_groups.h"

namespace tallyscope {

namespace {

struct reset_command {
    LPCWSTR caption;
    LPCWSTR text;
    std::string_view line_on_yes;
    std::span<const reset_part* const> parts;
};

constexpr const reset_part* times_parts[] = {&times_part, &versions_part};
constexpr const reset_part* events_parts[] = {&events_part};
constexpr const reset_part* averages_parts[] = {&averages_part};
constexpr const reset_part* codecs_parts[] = {&codecs_part};
// Everything but the version history, which describes the installation rather than a tally.
constexpr const reset_part* complete_parts[] = {&times_part, &events_part, &averages_part,
                                                &codecs_part};

// clang-format off
constexpr std::array<reset_command, reset_command_count> reset_commands{{
    {PLATFORM_WIDE("Reset total times"), PLATFORM_WIDE("Are you sure to reset total times?"), "Total times resetted", times_parts},
    {PLATFORM_WIDE("Reset total events"), PLATFORM_WIDE("Are you sure to reset total events?"), "Total events resetted", events_parts},
    {PLATFORM_WIDE("Reset total averages"), PLATFORM_WIDE("Are you sure to reset total averages?"), "Total averages resetted", averages_parts},
    {PLATFORM_WIDE("Reset total codecs"), PLATFORM_WIDE("Are you sure to reset total codecs?"), "Total codecs resetted", codecs_parts},
    {PLATFORM_WIDE("Complete Reset"), PLATFORM_WIDE("Are you sure to reset completely?"), "Completely resetted", complete_parts},
}};
// clang-format on

void clear(const reset_part& part, store& values) {
    for (auto field : part.to_zero) values.*field = 0;
    for (auto field : part.to_one) values.*field = 1;
    for (auto field : part.to_empty) values.*field = "";
    for (auto field : part.averages_to_zero) values.*field = 0.0;
    for (auto field : part.whole_averages_to_zero) values.*field = 0;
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
    for (const auto* part : command.parts) clear(*part, values);
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    for (const auto* part : command.parts)
        if (part->stamp) write_stamp(values, *part->stamp, utc);
    services.console_print(command.line_on_yes);
}

}  // namespace tallyscope
