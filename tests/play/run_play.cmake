# The end-to-end test of `standin play`: makes the folder of audio files, stamps a fresh profile
# at a fixed time, then plays the folder twice; each run's standard output must equal
# play_folder_RUN.expected byte for byte, and its exit status be 0.
#   STANDIN      the standin program
#   MAKE_FOLDER  the program that makes the folder; it prints "SKIPPED: why" when it cannot
#   SOURCE       this folder, with stamp.script and the transcripts
#   WORK         a folder for the run, emptied first; the profile is WORK/profile
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${MAKE_FOLDER} music WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE made OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(made)
  if(said MATCHES "^SKIPPED: " AND "$ENV{CI}" STREQUAL "true")
    # Not in the words that make the test a skip.
    string(REGEX REPLACE "^SKIPPED: " "" missing "${said}")
    message(FATAL_ERROR "${missing} (CI=true: what a test needs must be installed, scripts/setup.sh)")
  endif()
  message("${said}")
  if(said MATCHES "^SKIPPED: ")
    return()
  endif()
  message(FATAL_ERROR "cannot make the folder of audio files")
endif()

execute_process(COMMAND ${STANDIN} --profile profile run ${SOURCE}/stamp.script
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status ERROR_VARIABLE said
                OUTPUT_QUIET)
if(status)
  message(FATAL_ERROR "stamping the profile failed (${status}):\n${said}")
endif()

foreach(run first second)
  execute_process(COMMAND ${STANDIN} --profile profile play music
                  WORKING_DIRECTORY ${WORK}
                  OUTPUT_FILE ${WORK}/${run}.txt
                  ERROR_FILE ${WORK}/${run}.errors
                  RESULT_VARIABLE status)
  file(READ ${WORK}/${run}.errors errors)
  if(NOT status STREQUAL 0)
    message(FATAL_ERROR "the ${run} run ended with status ${status}:\n${errors}")
  endif()
  set(expected ${SOURCE}/play_folder_${run}.expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${run}.txt ${expected}
                  RESULT_VARIABLE different)
  if(different)
    find_program(diff_program diff)
    if(diff_program)
      execute_process(COMMAND ${diff_program} -u ${expected} ${WORK}/${run}.txt)
    endif()
    message(FATAL_ERROR "the ${run} run's standard output differs from ${expected}; it is in "
                        "${WORK}/${run}.txt\nstandard error:\n${errors}")
  endif()
endforeach()
