// Reads any text as a number and compares the answer with strtol's.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "number_check.h"
#include "stop_on.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tallyscope::reliability::stop_on(tallyscope::reliability::check_text_to_number(text));
    return 0;
}
