/*
 * Recognises a CI run by the exact value "true" of the CI variable and words the failure for
 * something not installed.
 */
#include "missing_install.h"

#include <cstdlib>
#include <string_view>

namespace tallyscope::testing {

bool in_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

std::string missing_in_ci(const std::string& missing) {
    return missing + " (CI=true: what a test needs must be installed, scripts/setup.sh)";
}

}  // namespace tallyscope::testing
