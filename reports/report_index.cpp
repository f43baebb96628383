#include "report_index.h"

#include "averages_reports.h"
#include "codecs_reports.h"
#include "events_reports.h"
#include "status_report.h"
#include "times_reports.h"

namespace tallyscope {

namespace {

// The status report reads the host only; it has no scope and no store.
void write_status_body(scope, store&, const host_services& services) { write_status(services); }

struct report_body {
    void (*write)(scope, store&, const host_services&);
    scope in;
};

// Bodies in index order; the titles are report_names.
constexpr std::array<report_body, report_count> bodies{{
    {write_times, scope::session},
    {write_times, scope::total},
    {write_events, scope::session},
    {write_events, scope::total},
    {write_averages, scope::session},
    {write_averages, scope::total},
    {write_codecs, scope::session},
    {write_codecs, scope::total},
    {write_status_body, scope::session},
}};

}  // namespace

void write_report(std::uint32_t index, store& values, const host_services& services) {
    if (index >= report_count) return;
    if (!services.is_main_thread()) return;
    services.console_print(report_names[index].title);
    const report_body& body = bodies[index];
    body.write(body.in, values, services);
}

}  // namespace tallyscope
