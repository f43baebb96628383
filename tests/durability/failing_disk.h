#pragma once
// The environment that loads failure_shim.c into the standin program, so that chosen file
// operations fail as on a failing disk; and whether file permissions can stop this test at all.

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tallyscope::durability {

// The environment that makes `calls` fail on the files whose names end in `ending`, after `room`
// bytes for reads and writes.
inline std::vector<std::string> failing_disk(const std::string& calls, const std::string& ending,
                                             const std::string& room = "0") {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {"LD_PRELOAD=" TALLYSCOPE_FAILURE_SHIM,
            // A sanitized program wants its runtime loaded first; the shim only forwards calls.
            std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                "verify_asan_link_order=0",
            "TALLYSCOPE_FAIL_CALL=" + calls, "TALLYSCOPE_FAIL_PATH=" + ending,
            "TALLYSCOPE_FAIL_AFTER=" + room};
}

// Root reads and writes whatever the permissions say.
inline bool running_as_root() { return ::geteuid() == 0; }

}  // namespace tallyscope::durability
