#pragma once
// The operating-system calls the component makes. On Windows they are the system's own, whose
// imports a host may point at the substitute; elsewhere they come from the substitute library with
// the same names, types and signatures. A host drives the substitute through platform_control.h.

#if defined(_WIN32)

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#define PLATFORM_WIDE(text) L##text

#else

#include <cstdint>

#if defined(TALLYSCOPE_PLATFORM_BUILD)
#define PLATFORM_API __attribute__((visibility("default")))
#else
#define PLATFORM_API
#endif

#define CALLBACK
#define WINAPI
#define PLATFORM_WIDE(text) u##text

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using UINT_PTR = std::uintptr_t;
using WCHAR = char16_t;
using LPCWSTR = const WCHAR*;
using HWND = struct platform_window*;

using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};

struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOEXW) == 284);

inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

extern "C" {
// A timer without a window gets an identifier assigned by the system, not the one requested.
// Returns 0 when the timer could not be created.
PLATFORM_API UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
PLATFORM_API BOOL KillTimer(HWND window, UINT_PTR id);
PLATFORM_API void GetSystemTime(SYSTEMTIME* time);
// Returns IDYES or IDNO (or IDOK), or 0 when the box cannot be shown.
PLATFORM_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// Fills the record up to the size it declares (OSVERSIONINFOW or OSVERSIONINFOEXW).
PLATFORM_API BOOL GetVersionExW(OSVERSIONINFOW* info);
}

#endif
