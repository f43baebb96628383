// Restores any byte stream into a fresh store and checks what the restore and the saves after it
// leave.

#include <cstddef>
#include <cstdint>

#include "restore_check.h"
#include "stop_on.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tallyscope::reliability::stop_on(tallyscope::reliability::check_restore({data, size}));
    return 0;
}
