#pragma once
// Lines that several reports share: the closing line and the reset line of a total report.

#include <string_view>

#include "host_services.h"
#include "store.h"

namespace tallyscope {

inline constexpr std::string_view closing_line = "-----------------";

// The six persisted fields of one group's reset stamp.
struct reset_stamp {
    cfg_uint store::*year;
    cfg_uint store::*month;
    cfg_uint store::*day;
    cfg_uint store::*hour;
    cfg_uint store::*minute;
    cfg_uint store::*second;
};

inline constexpr reset_stamp times_stamp{
    &store::cfg_times_reset_year, &store::cfg_times_reset_month,  &store::cfg_times_reset_day,
    &store::cfg_times_reset_hour, &store::cfg_times_reset_minute, &store::cfg_times_reset_second};
inline constexpr reset_stamp events_stamp{
    &store::cfg_events_reset_year,   &store::cfg_events_reset_month,
    &store::cfg_events_reset_day,    &store::cfg_events_reset_hour,
    &store::cfg_events_reset_minute, &store::cfg_events_reset_second};
inline constexpr reset_stamp averages_stamp{
    &store::cfg_averages_reset_year,   &store::cfg_averages_reset_month,
    &store::cfg_averages_reset_day,    &store::cfg_averages_reset_hour,
    &store::cfg_averages_reset_minute, &store::cfg_averages_reset_second};
inline constexpr reset_stamp codecs_stamp{
    &store::cfg_codecs_reset_year,   &store::cfg_codecs_reset_month,
    &store::cfg_codecs_reset_day,    &store::cfg_codecs_reset_hour,
    &store::cfg_codecs_reset_minute, &store::cfg_codecs_reset_second};

// Writes the group's reset line, unless the group was never stamped (year 0).
void print_reset_line(const host_services& services, const store& values, const reset_stamp& stamp);

}  // namespace tallyscope
