#include "shown_zone.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string_view>

namespace tallyscope::standin {

namespace {

constexpr std::int64_t day_seconds = 86400;
constexpr std::string_view zone_folder = "zoneinfo/";

std::int64_t floor_divide(std::int64_t value, std::int64_t by) {
    return value / by - (value % by < 0 ? 1 : 0);
}

// The zone's name from a path into the zone database (/usr/share/zoneinfo/Europe/Berlin), or
// the text as it is.
std::string zone_in(std::string text) {
    if (const auto at = text.rfind(zone_folder); at != std::string::npos)
        return text.substr(at + zone_folder.size());
    return text;
}

std::string local_zone_name() {
    if (const char* variable = std::getenv("TZ")) {
        std::string_view text = variable;
        if (text.starts_with(':')) text.remove_prefix(1);
        return text.empty() ? "UTC" : zone_in(std::string(text));
    }
    char link[4096];
    const ssize_t size = ::readlink("/etc/localtime", link, sizeof link - 1);
    if (size > 0) return zone_in(std::string(link, static_cast<std::size_t>(size)));
    std::string line;
    if (std::ifstream file("/etc/timezone"); std::getline(file, line) && !line.empty()) return line;
    return "local time";
}

}  // namespace

shown_zone shown_zone::local() {
    ::tzset();
    return {false, local_zone_name()};
}

shown_zone shown_zone::utc() { return {true, "UTC"}; }

civil_time shown_zone::at(std::int64_t utc_seconds) const {
    std::int64_t offset = 0;
    if (!utc_) {
        const auto moment = static_cast<std::time_t>(utc_seconds);
        std::tm fields{};
        if (::localtime_r(&moment, &fields)) offset = fields.tm_gmtoff;
    }
    const std::int64_t local = utc_seconds + offset;
    const std::int64_t day = floor_divide(local, day_seconds);
    return {std::chrono::local_days(std::chrono::days(day)),
            static_cast<int>(local - day * day_seconds), static_cast<int>(offset)};
}

std::int64_t shown_zone::start_of(std::chrono::local_days day) const {
    // mktime places a midnight that the clock skips at the moment after the gap, but one that
    // comes twice at the first of them, which is the day's start either way.
    return moment_of(day.time_since_epoch().count() * day_seconds);
}

std::int64_t shown_zone::moment_of(std::int64_t local_seconds) const {
    if (utc_) return local_seconds;
    const std::int64_t days = floor_divide(local_seconds, day_seconds);
    const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(days))};
    std::tm fields{};
    fields.tm_year = static_cast<int>(date.year()) - 1900;
    fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    // The clock's fields each in their range: mktime reads a zone's offset from them, and from
    // seconds past midnight alone it would take that of midnight.
    const auto second_of_day = static_cast<int>(local_seconds - days * day_seconds);
    fields.tm_hour = second_of_day / 3600;
    fields.tm_min = second_of_day / 60 % 60;
    fields.tm_sec = second_of_day % 60;
    fields.tm_isdst = -1;
    const std::time_t moment = std::mktime(&fields);
    // A time the C library cannot place is read as it would be in UTC.
    if (moment == static_cast<std::time_t>(-1)) return local_seconds;
    return static_cast<std::int64_t>(moment);
}

std::string iso_8601(std::int64_t utc_seconds, const shown_zone& zone) {
    const civil_time time = zone.at(utc_seconds);
    const std::chrono::year_month_day date{std::chrono::sys_days(time.day.time_since_epoch())};
    char text[64];
    int written = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d",
                                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                                static_cast<unsigned>(date.day()), time.second_of_day / 3600,
                                time.second_of_day / 60 % 60, time.second_of_day % 60);
    if (zone.is_utc()) return std::string(text, static_cast<std::size_t>(written)) + "Z";
    const int offset = time.offset_seconds < 0 ? -time.offset_seconds : time.offset_seconds;
    written += std::snprintf(text + written, sizeof text - static_cast<std::size_t>(written),
                             "%c%02d:%02d", time.offset_seconds < 0 ? '-' : '+', offset / 3600,
                             offset / 60 % 60);
    return std::string(text, static_cast<std::size_t>(written));
}

}  // namespace tallyscope::standin
