#pragma once
// The nine reports, each defined once: its menu command (GUID, name, description), its title line
// and its body. Index 0 to 8 selects the report, any other index writes nothing. Every report
// first asks the host whether it runs on the main thread and writes nothing (and stores nothing)
// when it does not.

#include <array>
#include <cstdint>
#include <string_view>

#include "averages_reports.h"
#include "codecs_reports.h"
#include "events_reports.h"
#include "guid.h"
#include "host_services.h"
#include "report_scope.h"
#include "status_report.h"
#include "store.h"
#include "times_reports.h"

namespace tallyscope {

// The status report reads the host only; it has no scope and no store.
inline void write_status_body(scope, store&, const host_services& services) {
    write_status(services);
}

struct report_row {
    GUID menu_guid;
    std::string_view menu_name;
    std::string_view description;
    std::string_view title;
    void (*write)(scope, store&, const host_services&);
    scope in;
};

// clang-format off
inline constexpr std::array<report_row, 9> report_table{{
    {"{4AF34345-2232-42F2-BE8E-A66C4A316575}"_guid, "Session times", "Send times of the session to console", "======== session times ========", write_times, scope::session},
    {"{1A500F4B-5B4F-4070-B068-0924155C4A29}"_guid, "Total times", "Send total times to console", "======== total times ========", write_times, scope::total},
    {"{BD2E1F49-B7DC-4C5F-8D2B-A160F08D3BF1}"_guid, "Session events", "Send events of the session to console", "======== session events ========", write_events, scope::session},
    {"{44149CDF-7952-4F7F-A9D5-9B513B24452C}"_guid, "Total events", "Send total events to console", "======== total events ========", write_events, scope::total},
    {"{845980F4-8DDC-48D7-A9B2-2147D71CE4A9}"_guid, "Session averages", "Send averages of the session to console", "======== session averages ========", write_averages, scope::session},
    {"{ABE1BD24-3F46-4A77-9E21-F52225E6E670}"_guid, "Total averages", "Send total averages to console", "======== total averages ========", write_averages, scope::total},
    {"{B2C8156C-7A7C-4562-8F9E-800964C53647}"_guid, "Session codecs", "Send codecs of the session to console", "======== session codecs ========", write_codecs, scope::session},
    {"{93A5E38E-9F2D-4F27-A7C4-1B584B2E7FCF}"_guid, "Total codecs", "Send total codecs to console", "======== total codecs ========", write_codecs, scope::total},
    {"{07E43324-0385-4BC8-A2E2-35E7F49FE6A1}"_guid, "Status", "Send status information to console", "======== status ========", write_status_body, scope::session},
}};
// clang-format on

inline constexpr std::uint32_t report_count = static_cast<std::uint32_t>(report_table.size());

void write_report(std::uint32_t index, store& values, const host_services& services);

}  // namespace tallyscope
