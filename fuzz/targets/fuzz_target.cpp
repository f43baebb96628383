// The entry point of every fuzz target: the build names the check it runs (TALLYSCOPE_CHECK),
// and compiles only that check's code and the code it exercises.

#include <cstddef>
#include <cstdint>

#include "checks.h"
#include "run_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return tallyscope::reliability::run_check(data, size,
                                              tallyscope::reliability::TALLYSCOPE_CHECK);
}
