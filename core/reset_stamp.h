#pragma once
// The reset stamps of the four total groups: six persisted fields each (UTC year, month, day,
// hour, minute, second); a year of 0 means the group was never stamped.

#include <array>

#include "platform.h"
#include "store.h"

namespace tallyscope {

struct stamp_fields {
    cfg_uint store::*year;
    cfg_uint store::*month;
    cfg_uint store::*day;
    cfg_uint store::*hour;
    cfg_uint store::*minute;
    cfg_uint store::*second;
};

inline constexpr stamp_fields times_stamp{
    &store::cfg_times_reset_year, &store::cfg_times_reset_month,  &store::cfg_times_reset_day,
    &store::cfg_times_reset_hour, &store::cfg_times_reset_minute, &store::cfg_times_reset_second};
inline constexpr stamp_fields events_stamp{
    &store::cfg_events_reset_year,   &store::cfg_events_reset_month,
    &store::cfg_events_reset_day,    &store::cfg_events_reset_hour,
    &store::cfg_events_reset_minute, &store::cfg_events_reset_second};
inline constexpr stamp_fields averages_stamp{
    &store::cfg_averages_reset_year,   &store::cfg_averages_reset_month,
    &store::cfg_averages_reset_day,    &store::cfg_averages_reset_hour,
    &store::cfg_averages_reset_minute, &store::cfg_averages_reset_second};
inline constexpr stamp_fields codecs_stamp{
    &store::cfg_codecs_reset_year,   &store::cfg_codecs_reset_month,
    &store::cfg_codecs_reset_day,    &store::cfg_codecs_reset_hour,
    &store::cfg_codecs_reset_minute, &store::cfg_codecs_reset_second};

// In the order in which the init hook stamps them.
inline constexpr std::array<stamp_fields, 4> all_stamps{times_stamp, events_stamp, averages_stamp,
                                                        codecs_stamp};

// Sets the six fields from the UTC time; the day of the week and the milliseconds are not kept.
inline void write_stamp(store& tallies, const stamp_fields& stamp, const SYSTEMTIME& utc) noexcept {
    tallies.*stamp.year = utc.wYear;
    tallies.*stamp.month = utc.wMonth;
    tallies.*stamp.day = utc.wDay;
    tallies.*stamp.hour = utc.wHour;
    tallies.*stamp.minute = utc.wMinute;
    tallies.*stamp.second = utc.wSecond;
}

}  // namespace tallyscope
