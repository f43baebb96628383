# tallyscope_embed_inputs(OUTPUT file.cpp FUNCTION name FILES a b ...) writes a source that defines
# `std::span<const regression_input> name()` over the bytes of the files, each named after its
# file name with every character that is not a letter or a digit made "_". The bytes are compiled
# in, so that a test replays them the same under Wine as natively, with no paths to find. Editing
# a file configures again.
function(tallyscope_embed_inputs)
  cmake_parse_arguments(arg "" "OUTPUT;FUNCTION" "FILES" ${ARGN})
  set(arrays "")
  set(rows "")
  set(index 0)
  foreach(file IN LISTS arg_FILES)
    file(READ ${file} content HEX)
    string(LENGTH "${content}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," content "${content}")
    get_filename_component(name ${file} NAME)
    string(MAKE_C_IDENTIFIER "${name}" name)
    string(APPEND arrays "constexpr std::array<std::uint8_t, ${size}> input_${index}{{${content}}};\n")
    string(APPEND rows "        {\"${name}\", input_${index}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${arg_FILES})
  file(CONFIGURE OUTPUT ${arg_OUTPUT} CONTENT [[
// Generated from the files of a regression folder; edit the files, not this.
#include <array>
#include <cstdint>

#include "regression_input.h"

namespace tallyscope::reliability {
namespace {
@arrays@}  // namespace

std::span<const regression_input> @arg_FUNCTION@() {
    static const std::array<regression_input, @index@> inputs{{
@rows@    }};
    return inputs;
}

}  // namespace tallyscope::reliability
]] @ONLY)
endfunction()
