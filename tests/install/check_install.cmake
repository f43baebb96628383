# Installs the build BUILD into PREFIX and runs what was installed.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

file(WRITE ${PREFIX}/status.session "menu \"Tallyscope to console/Status\"\n")
execute_process(COMMAND ${PREFIX}/bin/standin --profile ${PREFIX}/profile run ${PREFIX}/status.session
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT output MATCHES "^======== status ========\n")
  message(FATAL_ERROR "the installed standin did not run a script (${status}):\n${output}${errors}")
endif()
if(NOT errors MATCHES "host: loaded Tallyscope 1.2 from ${PREFIX}/")
  message(FATAL_ERROR "the installed standin loaded a module from elsewhere:\n${errors}")
endif()

if(FOLLOW)
  file(READ ${PREFIX}/lib/systemd/user/tallyscope-follow.service unit)
  if(NOT unit MATCHES "\nExecStart=${PREFIX}/bin/standin follow\n")
    message(FATAL_ERROR "the unit does not run the installed standin follow:\n${unit}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
