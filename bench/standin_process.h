#pragma once
// The built `standin` program and the module it loads, or the ones TALLYSCOPE_STANDIN and
// TALLYSCOPE_MODULE name, for the benchmarks that run them.

#include <string>

namespace tallyscope::bench {

// Empty when there is none.
std::string standin_program();
std::string standin_module();

}  // namespace tallyscope::bench
