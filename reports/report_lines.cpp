/*
 * Reads a group's persisted stamp through member pointers, so one function can serve different
 * groups.
 */
#include "report_lines.h"

#include <string>

#include "report_formats.h"

namespace tallyscope {

void print_reset_line(const host_services& services, const store& values,
                      const stamp_fields& stamp) {
    const formats::stamp_values fields{(values.*stamp.year).get(),   (values.*stamp.month).get(),
                                       (values.*stamp.day).get(),    (values.*stamp.hour).get(),
                                       (values.*stamp.minute).get(), (values.*stamp.second).get()};
    // The year alone decides: a stamp with year 0 prints nothing, even if its other five fields
    // hold values.
    if (!formats::has_reset_line(fields)) return;
    std::string line;
    formats::append_reset_line(line, fields);
    services.console_print(line);
}

}  // namespace tallyscope
