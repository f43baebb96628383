#pragma once
// The nine reports as one command set: index 0 to 8 selects the report, any other index writes
// nothing. Every report first asks the host whether it runs on the main thread and writes
// nothing (and stores nothing) when it does not.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host_services.h"
#include "store.h"

namespace tallyscope {

struct report_name {
    std::string_view menu_name;
    std::string_view title;
};

inline constexpr std::array<report_name, 9> report_names{{
    {"Session times", "======== session times ========"},
    {"Total times", "======== total times ========"},
    {"Session events", "======== session events ========"},
    {"Total events", "======== total events ========"},
    {"Session averages", "======== session averages ========"},
    {"Total averages", "======== total averages ========"},
    {"Session codecs", "======== session codecs ========"},
    {"Total codecs", "======== total codecs ========"},
    {"Status", "======== status ========"},
}};

inline constexpr std::uint32_t report_count = static_cast<std::uint32_t>(report_names.size());

void write_report(std::uint32_t index, store& values, const host_services& services);

}  // namespace tallyscope
