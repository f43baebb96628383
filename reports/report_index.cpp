/*
 * Picks a row of the report table by index, prints its title, then calls its body with the row's
 * scope.
 */
#include "report_index.h"

namespace tallyscope {

void write_report(std::uint32_t index, store& values, const host_services& services) {
    if (index >= report_count) return;
    if (!services.is_main_thread()) return;
    const report_row& report = report_table[index];
    services.console_print(report.title);
    report.write(report.in, values, services);
}

}  // namespace tallyscope
