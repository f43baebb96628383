#pragma once
// How a host drives the substitute operating system: host time, the UTC clock, the answers of
// message boxes and the reported OS version. On Linux the component's calls reach the substitute
// through the link; on Windows, where the component links the system's own calls, a host points
// a loaded module's imports of them at the substitute with substitute_imports.

#include <cstddef>
#include <cstdint>

#include "platform.h"

#if defined(_WIN32)
#include <span>
#include <vector>
#define PLATFORM_API
#endif

namespace platform_control {

// Lets `seconds` of host time pass, firing every timer that falls due, in the order they fall
// due (timers due at the same moment in the order of creation). The UTC clock moves along.
PLATFORM_API void advance_seconds(std::uint64_t seconds);
// Same, in milliseconds.
PLATFORM_API void advance_milliseconds(std::uint64_t milliseconds);
// Milliseconds of host time since the last reset.
PLATFORM_API std::uint64_t host_time_ms();
PLATFORM_API std::size_t active_timer_count();
// Forgets every timer, keeping host time, the clock, the version record and the box handler;
// identifiers are assigned afresh.
PLATFORM_API void drop_timers();

// Sets the UTC clock; from then on it moves with host time. The day of the week is worked out.
// Until set, the clock reads the real UTC time of the machine at the last reset.
PLATFORM_API void set_utc_clock(const SYSTEMTIME& utc);

// Answers MessageBoxW: receives caption, text and style, returns the button pressed (IDYES, IDNO)
// or 0 for a box that could not be shown. Without a handler every box fails, as a box that cannot
// be shown does.
using message_box_handler = int (*)(void* context, const char16_t* caption, const char16_t* text,
                                    UINT type);
PLATFORM_API void set_message_box_handler(message_box_handler handler, void* context);

// The record GetVersionExW reports. Until set: platform 2 and the major, minor and patch numbers
// of the running kernel's release as version and build, service pack 0.0.
PLATFORM_API void set_os_version(const OSVERSIONINFOEXW& info);

// Back to the start: no timers, host time 0, the real clock, no handler, the kernel's version.
PLATFORM_API void reset();

#if defined(_WIN32)

// A function that a module's imports of `name` are to lead to; it has the type and calling
// convention of the system's function of that name.
struct import_substitute {
    const char* name;
    void (*function)();
};

// The substitute's SetTimer, KillTimer, GetSystemTime, GetVersionExW and MessageBoxW.
std::span<const import_substitute> substitute_calls();

// Points the imports of the functions named in `substitutes` (by default the substitute's five)
// of one loaded module (a DLL, or the running program itself) at them, as long as the object
// lives: the module's import address table is rewritten in memory, the file is not touched.
// Imports by ordinal, and the module's other imports, stay as they are.
class substitute_imports {
  public:
    explicit substitute_imports(
        HMODULE module, std::span<const import_substitute> substitutes = substitute_calls());
    substitute_imports(const substitute_imports&) = delete;
    substitute_imports& operator=(const substitute_imports&) = delete;
    // Points them back at the system's own; the module must still be loaded.
    ~substitute_imports();

    // How many import slots lead to the substitute.
    std::size_t redirected() const noexcept { return slots_.size(); }

  private:
    struct slot {
        void** address;
        void* original;
    };
    std::vector<slot> slots_;
};

#endif

}  // namespace platform_control
