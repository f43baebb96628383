#pragma once
// The clock that times are shown in: the local time zone (the TZ variable, else the system's) or
// UTC. It gives the civil day and time of a moment (seconds since 1970 in UTC), with the zone's
// offset then, and the moment a civil day begins, daylight-saving days included: such a day has
// 23 or 25 hours, and its hours are the clock's.

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

namespace tallyscope::standin {

struct civil_time {
    std::chrono::local_days day;
    // 0 to 86399, as the clock on the wall reads it.
    int second_of_day = 0;
    // Seconds east of UTC.
    int offset_seconds = 0;
};

class shown_zone {
  public:
    // The local time zone, as the C library finds it from TZ or the system's setting.
    static shown_zone local();
    static shown_zone utc();

    civil_time at(std::int64_t utc_seconds) const;
    // The first moment of `day` (where a change of the clock skips midnight, the first moment
    // the day has).
    std::int64_t start_of(std::chrono::local_days day) const;
    // The moment the zone's clock reads `local_seconds` (seconds since 1970-01-01 00:00 on that
    // clock); a time that a change of the clock skips is read as the clock before the change
    // would have it, one that comes twice as the first of them.
    std::int64_t moment_of(std::int64_t local_seconds) const;
    // The zone's name: "Europe/Berlin", "UTC", or "local time" where the system names none.
    const std::string& name() const noexcept { return name_; }
    bool is_utc() const noexcept { return utc_; }
    // Whether TZ names a zone that the C library does not know, which it takes for UTC then:
    // the name is shown as given, the times are UTC's.
    bool taken_for_utc() const noexcept { return taken_for_utc_; }

  private:
    shown_zone(bool utc, std::string name, bool taken_for_utc = false)
        : utc_(utc), name_(std::move(name)), taken_for_utc_(taken_for_utc) {}

    // Seconds east of UTC at the moment.
    std::int64_t offset_at(std::int64_t utc_seconds) const;

    bool utc_;
    std::string name_;
    bool taken_for_utc_;
    // The last hour of UTC found to have one offset all through, and that offset: a zone's clock
    // is read once an hour rather than once a play (a zone is used on one thread).
    mutable std::int64_t steady_hour_ = std::numeric_limits<std::int64_t>::min();
    mutable std::int64_t steady_offset_ = 0;
};

// The moment as ISO 8601 in the zone, to the second, with its offset: 2026-12-01T09:05:00+01:00,
// or 2026-12-01T08:05:00Z in UTC.
std::string iso_8601(std::int64_t utc_seconds, const shown_zone& zone);
// The same, at the end of `out`.
void append_iso_8601(std::string& out, std::int64_t utc_seconds, const shown_zone& zone);

// Writes moments as append_iso_8601() does, keeping the date of the last one's day, which the next
// often shares (a list of plays in time order).
class iso_8601_writer {
  public:
    explicit iso_8601_writer(const shown_zone& zone) : zone_(zone) {}

    void append(std::string& out, std::int64_t utc_seconds);

  private:
    const shown_zone& zone_;
    std::chrono::local_days day_;
    // YYYY-MM-DD of day_; empty before the first moment.
    std::string date_;
};

}  // namespace tallyscope::standin
