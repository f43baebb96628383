#include "operating_system.h"

#include "platform.h"
#include "platform_control.h"

#if defined(_WIN32)
#include "windows_message_boxes.h"
#endif

namespace tallyscope::standin {

namespace {

int answer_through(void* context, const char16_t* caption, const char16_t* text, UINT type) {
    return static_cast<box_answerer*>(context)->answer_box(caption, text, type);
}

#if defined(_WIN32)

// One real second: the module's thread timer ticks through this thread's message loop.
void run_message_loop_for_a_second() {
    const ULONGLONG end = GetTickCount64() + 1000;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

#endif

}  // namespace

operating_system::operating_system(box_answerer& boxes, system_kind kind)
    : boxes_(boxes), real_(real_system_available && kind == system_kind::real) {
#if defined(_WIN32)
    // The system's own message boxes are shown, and answered by `boxes` through the window hook.
    if (real_) {
        answer_message_boxes(boxes_);
        return;
    }
#endif
    platform_control::reset();
    platform_control::set_message_box_handler(answer_through, &boxes_);
    set_os_version(default_os_version);
}

operating_system::~operating_system() {
#if defined(_WIN32)
    if (real_) {
        stop_answering_message_boxes(boxes_);
        return;
    }
#endif
    platform_control::set_message_box_handler(nullptr, nullptr);
}

#if defined(_WIN32)

std::span<const platform_control::import_substitute> operating_system::module_imports() const {
    return real_ ? watched_message_box_calls() : platform_control::substitute_calls();
}

#endif

bool operating_system::set_utc_clock(const utc_time& time) {
    if (real_) return false;
    SYSTEMTIME utc{};
    utc.wYear = time.year;
    utc.wMonth = time.month;
    utc.wDay = time.day;
    utc.wHour = time.hour;
    utc.wMinute = time.minute;
    utc.wSecond = time.second;
    platform_control::set_utc_clock(utc);
    return true;
}

bool operating_system::set_os_version(const os_version& version) {
    if (real_) return false;
    version_ = version;
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    info.dwPlatformId = version.platform;
    info.dwMajorVersion = version.major;
    info.dwMinorVersion = version.minor;
    info.dwBuildNumber = version.build;
    info.wServicePackMajor = version.service_pack_major;
    info.wServicePackMinor = version.service_pack_minor;
    platform_control::set_os_version(info);
    return true;
}

void operating_system::let_second_pass() {
#if defined(_WIN32)
    if (real_) {
        run_message_loop_for_a_second();
        return;
    }
#endif
    platform_control::advance_seconds(1);
}

void operating_system::let_seconds_pass(std::uint64_t seconds) {
    // Real seconds cannot pass in one go: each runs the message loop.
    if (real_) {
        time_source::let_seconds_pass(seconds);
        return;
    }
    platform_control::advance_seconds(seconds);
}

std::uint64_t operating_system::let_seconds_pass_while(std::uint64_t seconds, after_second after,
                                                       void* context) {
    if (real_) return time_source::let_seconds_pass_while(seconds, after, context);
    return platform_control::advance_seconds_while(seconds, after, context);
}

platform_control::lone_timer_run operating_system::plain_seconds_ahead(
    std::uint64_t at_most) const {
    if (real_) return {};
    return platform_control::lone_timer_ahead(at_most);
}

// The real system kills a thread's timers with the thread; none of them can be listed.
std::size_t operating_system::timers_left() const {
    return real_ ? 0 : platform_control::active_timer_count();
}

void operating_system::drop_timers() {
    if (!real_) platform_control::drop_timers();
}

}  // namespace tallyscope::standin
