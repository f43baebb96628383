// The substitute library's calls under their Win32 names, which the component links.

#include "platform.h"
#include "substitute_calls.h"

extern "C" {

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    return platform_substitute::set_timer(window, id, elapse_ms, proc);
}

BOOL KillTimer(HWND window, UINT_PTR id) { return platform_substitute::kill_timer(window, id); }

void GetSystemTime(SYSTEMTIME* time) { platform_substitute::get_system_time(time); }

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    return platform_substitute::message_box(owner, text, caption, type);
}

BOOL GetVersionExW(OSVERSIONINFOW* info) { return platform_substitute::get_version(info); }

}  // extern "C"
