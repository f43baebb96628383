#pragma once
// The demonstration session that `standin demo` runs; its text is demo.script.

#include <string_view>

namespace tallyscope::standin {

extern const std::string_view demo_script;

}  // namespace tallyscope::standin
