# Fails unless the module's only exported symbol is the entry point.
#   cmake -DMODULE=path -DTOOL=nm-or-objdump -P check_exports.cmake
if(TOOL MATCHES "objdump")
  execute_process(COMMAND ${TOOL} -p ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  # The export table lists one "[ordinal] name" line per exported function.
  string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" exports "${listing}")
  string(REGEX REPLACE "\\[ *[0-9]+\\] " "" exports "${exports}")
else()
  execute_process(COMMAND ${TOOL} -D --defined-only --format=just-symbols ${MODULE}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  string(STRIP "${listing}" listing)
  string(REPLACE "\n" ";" exports "${listing}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed on ${MODULE}")
endif()
if(NOT exports STREQUAL "foobar2000_get_interface")
  message(FATAL_ERROR "${MODULE} exports [${exports}], not just foobar2000_get_interface")
endif()
