// The substitute operating system: one process-wide state, driven by the host through
// platform_control and used by the component through the five calls of substitute_calls.h, which
// the Win32 names lead to (by the link on Linux, by the module's redirected imports on Windows).

#include <chrono>
#include <cstdio>
#include <vector>

#if !defined(_WIN32)
#include <sys/utsname.h>
#endif

#include "lone_timer_run.h"
#include "platform_control.h"
#include "substitute_calls.h"

namespace {

struct timer {
    UINT_PTR id;
    std::uint64_t period_ms;
    std::uint64_t next_due_ms;
    TIMERPROC proc;
};

// Identifiers the system assigns to timers without a window count down from here, as seen on
// Windows.
constexpr UINT_PTR first_timer_id = 32767;

constexpr std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

SYSTEMTIME civil_from_epoch_ms(std::int64_t ms) {
    std::int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    const auto milli = static_cast<WORD>(ms - seconds * 1000);
    std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const auto second_of_day = static_cast<unsigned>(seconds - days * 86400);
    const auto weekday = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    return SYSTEMTIME{static_cast<WORD>(y),
                      static_cast<WORD>(m),
                      weekday,
                      static_cast<WORD>(d),
                      static_cast<WORD>(second_of_day / 3600),
                      static_cast<WORD>(second_of_day / 60 % 60),
                      static_cast<WORD>(second_of_day % 60),
                      milli};
}

std::int64_t real_epoch_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

#if defined(_WIN32)

// The system's own record, asked of the system's own function: the importing module's name for
// it may lead to the substitute.
OSVERSIONINFOEXW kernel_version() {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    using get_version_t = BOOL(WINAPI*)(OSVERSIONINFOW*);
    const auto get_version = reinterpret_cast<get_version_t>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetVersionExW")));
    if (!get_version || !get_version(reinterpret_cast<OSVERSIONINFOW*>(&info))) {
        info = OSVERSIONINFOEXW{};
        info.dwOSVersionInfoSize = sizeof info;
        info.dwPlatformId = 2;
    }
    return info;
}

#else

OSVERSIONINFOEXW kernel_version() {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    info.dwPlatformId = 2;
    utsname name{};
    if (uname(&name) == 0) {
        unsigned major = 0, minor = 0, patch = 0;
        if (std::sscanf(name.release, "%u.%u.%u", &major, &minor, &patch) >= 1) {
            info.dwMajorVersion = major;
            info.dwMinorVersion = minor;
            info.dwBuildNumber = patch;
        }
    }
    return info;
}

#endif

struct substitute_state {
    std::vector<timer> timers;
    // Host time, and the end of the run of plain seconds a host asked for (0 once a timer is set
    // or killed).
    platform_control::lone_timer_clock host_time;

    UINT_PTR next_id = first_timer_id;
    // The UTC clock reads clock_base_ms + host_time.now_ms.
    std::int64_t clock_base_ms = real_epoch_ms();
    platform_control::message_box_handler box_handler = nullptr;
    void* box_context = nullptr;
    OSVERSIONINFOEXW os = kernel_version();
};

substitute_state& state() {
    static substitute_state s;
    return s;
}

// The timer that falls due first within the horizon; ties go to the one created first.
timer* next_due(substitute_state& s, std::uint64_t horizon_ms) {
    timer* best = nullptr;
    for (auto& t : s.timers)
        if (t.next_due_ms <= horizon_ms && (!best || t.next_due_ms < best->next_due_ms)) best = &t;
    return best;
}

// Fires every timer due up to `target`, in order, and moves host time there.
void advance_to(substitute_state& s, std::uint64_t target) {
    while (timer* t = next_due(s, target)) {
        s.host_time.now_ms = t->next_due_ms;
        t->next_due_ms += t->period_ms;
        // The callback may create or kill timers, so `t` is not used after it.
        const TIMERPROC proc = t->proc;
        const UINT_PTR id = t->id;
        if (proc) proc(nullptr, WM_TIMER, id, static_cast<DWORD>(s.host_time.now_ms));
    }
    s.host_time.now_ms = target;
}

}  // namespace

namespace platform_substitute {

UINT_PTR WINAPI set_timer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    auto& s = state();
    s.host_time.until_ms = 0;
    const std::uint64_t period = elapse_ms == 0 ? 1 : elapse_ms;
    if (window == nullptr) {
        // Replacing an existing timer of ours keeps its identifier.
        for (auto& t : s.timers)
            if (t.id == id) {
                t = timer{id, period, s.host_time.now_ms + period, proc};
                return id;
            }
        const UINT_PTR assigned = s.next_id--;
        s.timers.push_back(timer{assigned, period, s.host_time.now_ms + period, proc});
        return assigned;
    }
    // Windows are not part of the substitute; their timers keep the requested identifier.
    s.timers.push_back(timer{id, period, s.host_time.now_ms + period, proc});
    return id;
}

BOOL WINAPI kill_timer(HWND, UINT_PTR id) {
    auto& s = state();
    for (auto it = s.timers.begin(); it != s.timers.end(); ++it)
        if (it->id == id) {
            s.timers.erase(it);
            s.host_time.until_ms = 0;
            return 1;
        }
    return 0;
}

void WINAPI get_system_time(SYSTEMTIME* time) {
    auto& s = state();
    *time = civil_from_epoch_ms(s.clock_base_ms + static_cast<std::int64_t>(s.host_time.now_ms));
}

int WINAPI message_box(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
    auto& s = state();
    if (!s.box_handler) return 0;
    // WCHAR is a 16-bit unit on every system, wchar_t on Windows.
    const auto utf16 = [](LPCWSTR t) { return t ? reinterpret_cast<const char16_t*>(t) : u""; };
    return s.box_handler(s.box_context, utf16(caption), utf16(text), type);
}

BOOL WINAPI get_version(OSVERSIONINFOW* info) {
    if (!info) return 0;
    const auto& os = state().os;
    const DWORD size = info->dwOSVersionInfoSize;
    if (size == sizeof(OSVERSIONINFOEXW)) {
        *reinterpret_cast<OSVERSIONINFOEXW*>(info) = os;
        return 1;
    }
    if (size == sizeof(OSVERSIONINFOW)) {
        info->dwMajorVersion = os.dwMajorVersion;
        info->dwMinorVersion = os.dwMinorVersion;
        info->dwBuildNumber = os.dwBuildNumber;
        info->dwPlatformId = os.dwPlatformId;
        for (int i = 0; i < 128; ++i) info->szCSDVersion[i] = os.szCSDVersion[i];
        return 1;
    }
    return 0;
}

}  // namespace platform_substitute

namespace platform_control {

void advance_milliseconds(std::uint64_t milliseconds) {
    auto& s = state();
    advance_to(s, s.host_time.now_ms + milliseconds);
}

void advance_seconds(std::uint64_t seconds) { advance_milliseconds(seconds * 1000); }

std::uint64_t advance_seconds_while(std::uint64_t seconds, bool (*after_second)(void* context),
                                    void* context) {
    auto& s = state();
    for (std::uint64_t passed = 1; passed <= seconds; ++passed) {
        advance_to(s, s.host_time.now_ms + 1000);
        if (!after_second(context)) return passed;
    }
    return seconds;
}

lone_timer_run lone_timer_ahead(std::uint64_t at_most) {
    auto& s = state();
    constexpr std::uint64_t second_ms = 1000;
    const std::uint64_t end_of_second = s.host_time.now_ms + second_ms;
    timer* lone = nullptr;
    // When the first of the other timers falls due.
    std::uint64_t others_due = UINT64_MAX;
    for (auto& t : s.timers) {
        if (!lone && t.period_ms == second_ms && t.proc && t.next_due_ms == end_of_second)
            lone = &t;
        else if (t.next_due_ms < others_due)
            others_due = t.next_due_ms;
    }
    lone_timer_run run;
    if (!lone || others_due <= end_of_second) return run;
    // The seconds that end before another timer falls due.
    const std::uint64_t before_others =
        others_due == UINT64_MAX ? at_most : (others_due - s.host_time.now_ms - 1) / second_ms;
    run.seconds = before_others < at_most ? before_others : at_most;
    s.host_time.until_ms = s.host_time.now_ms + run.seconds * second_ms;
    run.procedure = lone->proc;
    run.id = lone->id;
    run.clock = &s.host_time;
    run.due_ms = &lone->next_due_ms;
    return run;
}

std::uint64_t host_time_ms() { return state().host_time.now_ms; }

std::size_t active_timer_count() { return state().timers.size(); }

void set_utc_clock(const SYSTEMTIME& utc) {
    auto& s = state();
    const std::int64_t days = days_from_civil(utc.wYear, utc.wMonth, utc.wDay);
    const std::int64_t ms = days * 86400000 + utc.wHour * 3600000LL + utc.wMinute * 60000LL +
                            utc.wSecond * 1000LL + utc.wMilliseconds;
    s.clock_base_ms = ms - static_cast<std::int64_t>(s.host_time.now_ms);
}

void set_message_box_handler(message_box_handler handler, void* context) {
    auto& s = state();
    s.box_handler = handler;
    s.box_context = context;
}

void set_os_version(const OSVERSIONINFOEXW& info) {
    state().os = info;
    state().os.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
}

void drop_timers() {
    auto& s = state();
    s.timers.clear();
    s.host_time.until_ms = 0;
    s.next_id = first_timer_id;
}

void reset() { state() = substitute_state{}; }

}  // namespace platform_control
