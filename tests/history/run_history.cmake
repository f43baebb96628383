# Plays SESSION on a fresh profile, and LATER (where given) with --no-history, then runs each
# query of QUERIES and compares its standard output with expected/FILE byte for byte, as it does
# the rows of the history (expected/ROWS). A query may start with TZ=ZONE, the time zone it runs
# in; the others run in UTC. The queries only look: the store must be the same afterwards, byte
# for byte.
#   STANDIN   the standin program
#   SOURCE    this folder
#   SESSION, LATER, QUERIES, ROWS   files of this folder; ROWS names the rows' file in expected/
#   WORK      a folder for the run, emptied first; the profile is WORK/profile
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(standin name)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=${zone} ${STANDIN} --profile profile ${ARGN}
                  WORKING_DIRECTORY ${WORK}
                  OUTPUT_FILE ${WORK}/${name}
                  ERROR_FILE ${WORK}/${name}.stderr
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(READ ${WORK}/${name}.stderr errors)
    message(FATAL_ERROR "standin ${ARGN}: exit status ${status}\n${errors}")
  endif()
endfunction()

set(zone UTC)
standin(session.out run ${SOURCE}/${SESSION})
if(LATER)
  standin(later.out --no-history run ${SOURCE}/${LATER})
endif()
set(store ${WORK}/profile/configuration/foo_tallyscope.dll.cfg)
file(SHA256 ${store} store_before)

# The rows themselves, as the sqlite3 program shows them, and the database's mode and version.
find_program(sqlite3_program sqlite3 REQUIRED)
execute_process(COMMAND ${sqlite3_program} -header -csv profile/history.sqlite
                        "SELECT * FROM play_rows ORDER BY id" "PRAGMA journal_mode" "PRAGMA user_version"
                WORKING_DIRECTORY ${WORK} OUTPUT_FILE ${WORK}/${ROWS} COMMAND_ERROR_IS_FATAL ANY)

file(STRINGS ${SOURCE}/${QUERIES} queries REGEX "^[^#]" ENCODING UTF-8)
set(failed "")
foreach(query IN LISTS queries ITEMS ${ROWS})
  separate_arguments(words UNIX_COMMAND "${query}")
  list(POP_FRONT words expected)
  set(zone UTC)
  if(words MATCHES "^TZ=")
    list(POP_FRONT words zone)
    string(REPLACE "TZ=" "" zone "${zone}")
  endif()
  if(words)
    standin(${expected} ${words})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${expected}
                          ${SOURCE}/expected/${expected}
                  RESULT_VARIABLE different)
  if(different)
    execute_process(COMMAND diff -u ${SOURCE}/expected/${expected} ${WORK}/${expected})
    list(APPEND failed ${expected})
  endif()
endforeach()
file(SHA256 ${store} store_after)
if(NOT store_before STREQUAL store_after)
  message(FATAL_ERROR "the queries changed the store ${store}")
endif()
if(failed)
  message(FATAL_ERROR "differ from expected/: ${failed}; the outputs are in ${WORK}")
endif()
