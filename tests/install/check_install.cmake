# Installs the build BUILD into a prefix of its own below WORK, in a folder of a random name, and
# runs what was installed. The prefix holds a blank, a `%` and a `$`, which the unit's command line
# must keep as they are.
string(RANDOM LENGTH 12 ALPHABET abcdefghijklmnopqrstuvwxyz name)
set(PREFIX "${WORK}/install-${name}/pre fix%h$HOME")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

file(WRITE ${PREFIX}/status.script "menu \"Tallyscope to console/Status\"\n")
execute_process(COMMAND ${PREFIX}/bin/standin --profile ${PREFIX}/profile run ${PREFIX}/status.script
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT output MATCHES "^======== status ========\n")
  message(FATAL_ERROR "the installed standin did not run a script (${status}):\n${output}${errors}")
endif()
string(FIND "${errors}" "host: loaded Tallyscope 1.2 from ${PREFIX}/" loaded)
if(loaded EQUAL -1)
  message(FATAL_ERROR "the installed standin loaded a module from elsewhere:\n${errors}")
endif()

if(FOLLOW)
  # The installed program, quoted, with every `%` doubled so that systemd reads no specifier, on
  # a command line in which systemd expands no variable.
  set(unit_file "${PREFIX}/lib/systemd/user/tallyscope-follow.service")
  file(STRINGS "${unit_file}" exec_start REGEX "^ExecStart=")
  string(REPLACE "%" "%%" program "${PREFIX}/bin/standin")
  if(NOT exec_start STREQUAL "ExecStart=:\"${program}\" follow")
    message(FATAL_ERROR "the unit does not run the installed standin follow: ${exec_start}")
  endif()
  # And systemd itself finds the program there.
  find_program(analyze systemd-analyze)
  if(analyze)
    file(MAKE_DIRECTORY "${PREFIX}/runtime")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_RUNTIME_DIR=${PREFIX}/runtime"
                            ${analyze} --user verify "${unit_file}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "systemd-analyze verify refused the unit (${status}):\n${output}${errors}")
    endif()
  elseif("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "systemd-analyze is missing (package systemd: scripts/setup.sh tests)")
  else()
    file(REMOVE_RECURSE "${WORK}/install-${name}")
    message("skipped: systemd-analyze is missing (package systemd), so the unit was not verified")
    return()
  endif()
endif()
file(REMOVE_RECURSE "${WORK}/install-${name}")
