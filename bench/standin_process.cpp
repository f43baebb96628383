#include "standin_process.h"

#include <cstdlib>

namespace tallyscope::bench {

namespace {

std::string setting(const char* variable, const char* built) {
    if (const char* value = std::getenv(variable); value && *value) return value;
    return built;
}

#if defined(TALLYSCOPE_STANDIN_PROGRAM)
constexpr const char* built_program = TALLYSCOPE_STANDIN_PROGRAM;
#else
constexpr const char* built_program = "";
#endif
#if defined(TALLYSCOPE_MODULE_FILE)
constexpr const char* built_module = TALLYSCOPE_MODULE_FILE;
#else
constexpr const char* built_module = "";
#endif

}  // namespace

std::string standin_program() { return setting("TALLYSCOPE_STANDIN", built_program); }

std::string standin_module() { return setting("TALLYSCOPE_MODULE", built_module); }

}  // namespace tallyscope::bench
