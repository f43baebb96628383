#pragma once
// The substitute operating system for a test, fresh at the start and reset at the end. On Windows,
// where the component links the system's own calls, the test program's imports of them lead to
// the substitute meanwhile, as a host redirects a module's.

#include "platform_control.h"

#if defined(_WIN32)
#include <optional>
#endif

namespace tallyscope::testing {

class substitute_system {
  public:
    substitute_system() {
        platform_control::reset();
#if defined(_WIN32)
        own_calls_.emplace(GetModuleHandleW(nullptr));
#endif
    }
    ~substitute_system() {
#if defined(_WIN32)
        own_calls_.reset();
#endif
        platform_control::reset();
    }
    substitute_system(const substitute_system&) = delete;
    substitute_system& operator=(const substitute_system&) = delete;

  private:
#if defined(_WIN32)
    std::optional<platform_control::substitute_imports> own_calls_;
#endif
};

}  // namespace tallyscope::testing
