/*
 * Gives the paths of the program and the module, an environment variable coming before the path
 * built in.
 */
#include "standin_process.h"

#include <cstdlib>

#include "built_files.h"

namespace tallyscope::bench {

namespace {

std::string setting(const char* variable, const char* built) {
    // A variable set to nothing counts as unset.
    if (const char* value = std::getenv(variable); value && *value) return value;
    return built;
}

}  // namespace

std::string standin_program() { return setting("TALLYSCOPE_STANDIN", built_standin); }

std::string standin_module() { return setting("TALLYSCOPE_MODULE", built_module); }

}  // namespace tallyscope::bench
