#pragma once
// The operating-system version that the total times report shows. Kept apart from the reports so
// that the system's headers meet none of the contract's declarations.

#include <cstdint>

namespace tallyscope {

struct windows_version {
    std::int32_t platform;
    std::int32_t major;
    std::int32_t minor;
    std::int32_t build;
    std::int32_t service_pack_major;
    std::int32_t service_pack_minor;
};

// GetVersionExW with the extended record, cleared and sized 284 bytes so that the service-pack
// numbers are filled in. The call's result is not checked: a failed call leaves zeros.
windows_version query_windows_version();

}  // namespace tallyscope
