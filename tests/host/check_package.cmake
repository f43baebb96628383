# Fails unless PACKAGE is a zip archive that holds exactly one file, foo_tallyscope.dll at its root,
# and that file is the built module MODULE byte for byte.
#   cmake -DPACKAGE=path -DMODULE=path -DWORK=folder -P check_package.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${PACKAGE}")
  message(FATAL_ERROR "${PACKAGE} does not exist; build the target package")
endif()
file(READ "${PACKAGE}" signature LIMIT 4 HEX)
if(NOT signature STREQUAL "504b0304")
  message(FATAL_ERROR "${PACKAGE} is not a zip archive (it begins ${signature})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${PACKAGE} OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
string(STRIP "${listing}" listing)
if(NOT status EQUAL 0 OR NOT listing STREQUAL "foo_tallyscope.dll")
  message(FATAL_ERROR "${PACKAGE} holds [${listing}], not just foo_tallyscope.dll at its root")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${PACKAGE} WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE status)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/foo_tallyscope.dll ${MODULE}
                RESULT_VARIABLE different)
if(NOT status EQUAL 0 OR different)
  message(FATAL_ERROR "the foo_tallyscope.dll in ${PACKAGE} is not the built ${MODULE}")
endif()
