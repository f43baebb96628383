#pragma once
// The operating system as the module sees it, driven by the host: host time and the timers it
// fires, the UTC clock, the version record, and the answers of message boxes. It is the platform
// substitute, whose host time is virtual, on every system (on Windows the host points the module's
// imports at it when it loads the module); on Windows it can be the real system instead, where
// host time is real time and only time can be let pass.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lone_timer_run.h"
#include "time_source.h"

#if defined(_WIN32)
#include <span>

#include "platform_control.h"
#endif

namespace tallyscope::standin {

struct utc_time {
    std::uint16_t year, month, day, hour, minute, second;
};

struct os_version {
    std::uint32_t platform, major, minor, build;
    std::uint16_t service_pack_major, service_pack_minor;
};

// What the stand-in reports until a session says otherwise, so that transcripts do not depend on
// the machine they run on.
inline constexpr os_version default_os_version{2, 6, 1, 7601, 1, 0};

// Answers a message box: returns the button pressed (IDYES, IDNO), or 0 when the box fails.
class box_answerer {
  public:
    virtual int answer_box(std::u16string_view caption, std::u16string_view text,
                           unsigned style) = 0;
    // A box that the system could not show (on Windows without a desktop), for `reason`; the
    // module takes it as failed.
    virtual void box_not_shown(std::u16string_view /*caption*/, std::u16string_view /*text*/,
                               std::string_view /*reason*/) {}

  protected:
    ~box_answerer() = default;
};

// Which system the module talks to.
enum class system_kind {
    substitute,  // the platform substitute: virtual host time, a clock and version that can be set
    real,        // Windows itself: real time, the system's clock, real message boxes
};

// Whether this build has a real system that a module's calls can reach.
#if defined(_WIN32)
inline constexpr bool real_system_available = true;
#else
inline constexpr bool real_system_available = false;
#endif

class operating_system final : public time_source {
  public:
    // A fresh system: no timers, host time 0, the machine's real UTC clock, the default version
    // record, and message boxes answered by `boxes`. Where there is no real system, `kind` real
    // gives the substitute.
    explicit operating_system(box_answerer& boxes, system_kind kind = system_kind::substitute);
    operating_system(const operating_system&) = delete;
    operating_system& operator=(const operating_system&) = delete;
    ~operating_system();

    // The substitute, whose calls a loaded module's imports must lead to; false for the real
    // system.
    bool substitute() const noexcept { return !real_; }
#if defined(_WIN32)
    // What a loaded module's imports of the system calls are to lead to: the substitute's calls,
    // or for the real system its own message box, watched for boxes it cannot show.
    std::span<const platform_control::import_substitute> module_imports() const;
#endif
    // False where the system's own clock and version cannot be set.
    bool set_utc_clock(const utc_time& time);
    bool set_os_version(const os_version& version);
    // One second of host time passes; the timers that fall due fire on this thread.
    void let_second_pass() override;
    void let_seconds_pass(std::uint64_t seconds) override;
    std::uint64_t let_seconds_pass_while(std::uint64_t seconds, after_second after,
                                         void* context) override;
    // The run of plain seconds from now, at most `at_most` of them, that the host may let pass
    // itself (lone_timer_run.h); none on the real system, whose seconds are real.
    platform_control::lone_timer_run plain_seconds_ahead(std::uint64_t at_most) const;
    // Timers that are still set. A module must kill its timers before it is unloaded.
    std::size_t timers_left() const;
    // Forgets every timer, keeping the clock, the version record and the box answers, so that
    // no timer of an unloaded module fires.
    void drop_timers();

  private:
    box_answerer& boxes_;
    bool real_;
    os_version version_ = default_os_version;
};

}  // namespace tallyscope::standin
