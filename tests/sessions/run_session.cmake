# Runs one end-to-end session and compares what the stand-in wrote to standard output with the
# expected transcript, byte for byte.
#   STANDIN    the standin program; EMULATOR runs it where it cannot run by itself (Wine)
#   ARGUMENTS  what follows `standin --profile profile` (a ;-list), e.g. run;/path/x.script
#   EXPECTED   the expected transcript
#   STATUS     the expected exit status (default 0)
#   ERRORS     optional: a file of lines that must each appear in standard error
#   ABSENT     optional: a file of lines none of which may appear in standard error
#   WORK       a folder for the run, emptied first; the profile is WORK/profile
#   NO_DISPLAY the program runs without a display (DISPLAY unset), where Wine shows no window
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(environment "")
if(NO_DISPLAY)
  set(environment ${CMAKE_COMMAND} -E env --unset=DISPLAY)
endif()
execute_process(COMMAND ${environment} ${EMULATOR} ${STANDIN} --profile profile ${ARGUMENTS}
                WORKING_DIRECTORY ${WORK}
                OUTPUT_FILE ${WORK}/stdout.txt
                ERROR_FILE ${WORK}/stderr.txt
                RESULT_VARIABLE status)
# Shows a file as it is, without CMake's message formatting.
function(show file)
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${file})
endfunction()

if(NOT status STREQUAL STATUS)
  message("standard error:")
  show(${WORK}/stderr.txt)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/stdout.txt ${EXPECTED}
                RESULT_VARIABLE different)
if(different)
  find_program(diff_program diff)
  if(diff_program)
    execute_process(COMMAND ${diff_program} -u ${EXPECTED} ${WORK}/stdout.txt)
  endif()
  message("standard error:")
  show(${WORK}/stderr.txt)
  message(FATAL_ERROR "standard output differs from ${EXPECTED}; it is in ${WORK}/stdout.txt")
endif()
if(ERRORS)
  file(READ ${WORK}/stderr.txt errors)
  file(STRINGS ${ERRORS} wanted)
  foreach(line IN LISTS wanted)
    string(FIND "${errors}" "${line}\n" found)
    if(found EQUAL -1)
      message("standard error:")
      show(${WORK}/stderr.txt)
      message(FATAL_ERROR "standard error lacks the line\n  ${line}\nof ${ERRORS}")
    endif()
  endforeach()
endif()
if(ABSENT)
  file(READ ${WORK}/stderr.txt errors)
  file(STRINGS ${ABSENT} unwanted)
  foreach(line IN LISTS unwanted)
    string(FIND "${errors}" "${line}\n" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "standard error holds the line\n  ${line}\nof ${ABSENT}")
    endif()
  endforeach()
endif()
