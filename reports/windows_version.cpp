/*
 * Asks Windows for its version and hands the answer back as plain signed 32-bit numbers.
 */
#include "windows_version.h"

#include <cstring>

#include "platform.h"

namespace tallyscope {

windows_version query_windows_version() {
    OSVERSIONINFOEXW info;
    std::memset(&info, 0, sizeof info);
    static_assert(sizeof info == 284);
    // Must come after the clearing and before the call: GetVersionExW reads this size to tell the
    // extended record from the shorter one.
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
    // The 32-bit numbers are taken as signed.
    const auto as_signed = [](DWORD value) { return static_cast<std::int32_t>(value); };
    return {as_signed(info.dwPlatformId),         as_signed(info.dwMajorVersion),
            as_signed(info.dwMinorVersion),       as_signed(info.dwBuildNumber),
            std::int32_t{info.wServicePackMajor}, std::int32_t{info.wServicePackMinor}};
}

}  // namespace tallyscope
