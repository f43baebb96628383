#include "operating_system.h"

#include "platform.h"

#if defined(_WIN32)

#include "windows_message_boxes.h"

namespace tallyscope::standin {

// The system's own message boxes are shown, and answered by `boxes` through the window hook.
operating_system::operating_system(box_answerer& boxes) : boxes_(boxes) {
    answer_message_boxes(boxes_);
}

operating_system::~operating_system() { stop_answering_message_boxes(boxes_); }

bool operating_system::set_utc_clock(const utc_time&) { return false; }

bool operating_system::set_os_version(const os_version&) { return false; }

// The system kills a thread's timers with the thread; none of them can be listed.
std::size_t operating_system::timers_left() const { return 0; }

void operating_system::drop_timers() {}

void operating_system::let_second_pass() {
    // The module's thread timer ticks through this thread's message loop.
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

// Real seconds cannot pass in one go: each runs the message loop.
void operating_system::let_seconds_pass(std::uint64_t seconds) {
    time_source::let_seconds_pass(seconds);
}

}  // namespace tallyscope::standin

#else

#include "platform_control.h"

namespace tallyscope::standin {

namespace {

int answer_through(void* context, const char16_t* caption, const char16_t* text, UINT type) {
    return static_cast<box_answerer*>(context)->answer_box(caption, text, type);
}

}  // namespace

operating_system::operating_system(box_answerer& boxes) : boxes_(boxes) {
    platform_control::reset();
    platform_control::set_message_box_handler(answer_through, &boxes_);
    set_os_version(default_os_version);
}

operating_system::~operating_system() {
    platform_control::set_message_box_handler(nullptr, nullptr);
}

bool operating_system::set_utc_clock(const utc_time& time) {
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

void operating_system::let_second_pass() { platform_control::advance_seconds(1); }

void operating_system::let_seconds_pass(std::uint64_t seconds) {
    platform_control::advance_seconds(seconds);
}

std::size_t operating_system::timers_left() const { return platform_control::active_timer_count(); }

void operating_system::drop_timers() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    platform_control::reset();
    platform_control::set_utc_clock(now);
    platform_control::set_message_box_handler(answer_through, &boxes_);
    set_os_version(version_);
}

}  // namespace tallyscope::standin

#endif
