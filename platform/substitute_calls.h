#pragma once
// The substitute's five calls, with the types and the calling convention of the system's own, so
// that a module's call of the Win32 name can lead to them unchanged: on Linux the substitute
// library exports them under those names; on Windows a host redirects a loaded module's imports
// of those names to them (platform_control::substitute_imports).

#include "platform.h"

namespace platform_substitute {

UINT_PTR WINAPI set_timer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
BOOL WINAPI kill_timer(HWND window, UINT_PTR id);
void WINAPI get_system_time(SYSTEMTIME* time);
int WINAPI message_box(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
BOOL WINAPI get_version(OSVERSIONINFOW* info);

}  // namespace platform_substitute
