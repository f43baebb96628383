#pragma once
// A test that needs a tool or a package which is not installed (a player, a browser, an encoder,
// a display for Wine) skips and says what is missing; in CI (CI=true in the environment) it fails
// instead, since there a skip would make a missing install step look green.

#include <gtest/gtest.h>

#include <string>

namespace tallyscope::testing {

// Whether the tests run in CI, where nothing they need may be missing.
bool in_ci();

// The failure's message in CI for `missing`, which names what is missing.
std::string missing_in_ci(const std::string& missing);

}  // namespace tallyscope::testing

// Ends the test (from the test's body or its SetUp) for want of `missing`, a text that names it:
// a skip, or in CI a failure.
#define TALLYSCOPE_MISSING_INSTALL(missing)                                             \
    do {                                                                                \
        if (::tallyscope::testing::in_ci())                                             \
            GTEST_FAIL() << ::tallyscope::testing::missing_in_ci(std::string(missing)); \
        GTEST_SKIP() << (missing);                                                      \
    } while (false)
