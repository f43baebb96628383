#include "shown_zone.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace tallyscope::standin {

namespace {

constexpr std::int64_t day_seconds = 86400;
constexpr std::string_view zone_folder = "zoneinfo/";
constexpr const char* zone_database = "/usr/share/zoneinfo";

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

// Whether the C library takes TZ for UTC because it knows no zone of that name: the name has no
// file in the zone database (TZDIR, else the system's), and holds no offset of its own, as a
// rule such as EST5EDT or <+03>-3 does.
bool tz_taken_for_utc() {
    const char* variable = std::getenv("TZ");
    if (!variable) return false;
    std::string_view text = variable;
    if (text.starts_with(':')) text.remove_prefix(1);
    if (text.empty() || text == "UTC") return false;
    if (text.find_first_of("0123456789") != std::string_view::npos) return false;
    const char* folder = std::getenv("TZDIR");
    const std::filesystem::path file =
        text.starts_with('/')
            ? std::filesystem::path(text)
            : std::filesystem::path(folder && *folder ? folder : zone_database) / text;
    std::error_code failed;
    return !std::filesystem::is_regular_file(file, failed);
}

}  // namespace

shown_zone shown_zone::local() {
    ::tzset();
    return {false, local_zone_name(), tz_taken_for_utc()};
}

shown_zone shown_zone::utc() { return {true, "UTC"}; }

namespace {

// Seconds east of UTC that the C library gives the moment in the local zone.
std::int64_t local_offset(std::int64_t utc_seconds) {
    const auto moment = static_cast<std::time_t>(utc_seconds);
    std::tm fields{};
    return ::localtime_r(&moment, &fields) ? fields.tm_gmtoff : 0;
}

}  // namespace

std::int64_t shown_zone::offset_at(std::int64_t utc_seconds) const {
    constexpr std::int64_t hour_seconds = 3600;
    const std::int64_t hour = floor_divide(utc_seconds, hour_seconds);
    if (hour == steady_hour_) return steady_offset_;
    // An hour whose first and last second have one offset has it all through: no zone changes
    // its clock twice in an hour.
    const std::int64_t first = local_offset(hour * hour_seconds);
    if (first != local_offset(hour * hour_seconds + hour_seconds - 1))
        return local_offset(utc_seconds);
    steady_hour_ = hour;
    steady_offset_ = first;
    return first;
}

civil_time shown_zone::at(std::int64_t utc_seconds) const {
    const std::int64_t offset = utc_ ? 0 : offset_at(utc_seconds);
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

namespace {

// `value` in `digits` decimal digits, zeros first, at `at`; the end of them.
char* put_digits(char* at, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + digits;
}

}  // namespace

void append_iso_8601(std::string& out, std::int64_t utc_seconds, const shown_zone& zone) {
    iso_8601_writer(zone).append(out, utc_seconds);
}

void iso_8601_writer::append(std::string& out, std::int64_t utc_seconds) {
    const civil_time time = zone_.at(utc_seconds);
    if (date_.empty() || time.day != day_) {
        const std::chrono::year_month_day date{std::chrono::sys_days(time.day.time_since_epoch())};
        const int year = static_cast<int>(date.year());
        char text[32];
        char* at = text;
        if (year >= 0 && year <= 9999) {
            at = put_digits(at, static_cast<unsigned>(year), 4);
        } else {
            const std::string digits = std::to_string(year);
            at = std::copy(digits.begin(), digits.end(), at);
        }
        *at++ = '-';
        at = put_digits(at, static_cast<unsigned>(date.month()), 2);
        *at++ = '-';
        at = put_digits(at, static_cast<unsigned>(date.day()), 2);
        date_.assign(text, at);
        day_ = time.day;
    }
    const auto second = static_cast<unsigned>(time.second_of_day);
    char text[32];
    char* at = text;
    *at++ = 'T';
    at = put_digits(at, second / 3600, 2);
    *at++ = ':';
    at = put_digits(at, second / 60 % 60, 2);
    *at++ = ':';
    at = put_digits(at, second % 60, 2);
    if (zone_.is_utc()) {
        *at++ = 'Z';
    } else {
        const int offset = time.offset_seconds < 0 ? -time.offset_seconds : time.offset_seconds;
        *at++ = time.offset_seconds < 0 ? '-' : '+';
        at = put_digits(at, static_cast<unsigned>(offset / 3600), 2);
        *at++ = ':';
        at = put_digits(at, static_cast<unsigned>(offset / 60 % 60), 2);
    }
    out += date_;
    out.append(text, at);
}

std::string iso_8601(std::int64_t utc_seconds, const shown_zone& zone) {
    std::string text;
    append_iso_8601(text, utc_seconds, zone);
    return text;
}

}  // namespace tallyscope::standin
