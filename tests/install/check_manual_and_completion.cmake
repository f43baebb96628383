# Installs BUILD into WORK/prefix and checks the man page and the bash completion there (see
# CMakeLists.txt); BINDIR, DATADIR and MANDIR are the install folders below the prefix.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(prefix ${WORK}/prefix)
set(program ${prefix}/${BINDIR}/standin)
set(completion ${prefix}/${DATADIR}/bash-completion/completions/standin)
set(man_page ${prefix}/${MANDIR}/man1/standin.1)
foreach(file ${program} ${completion})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "cmake --install put no ${file}")
  endif()
endforeach()

# The man page names every option that --help names.
execute_process(COMMAND ${STANDIN} --help OUTPUT_VARIABLE help)
string(REGEX MATCHALL "\n  (-[A-Za-z], )?--[a-z-]+" options "${help}")
if(EXISTS ${man_page})
  file(READ ${man_page} page)
  string(REPLACE "\\-" "-" page "${page}")
  foreach(option IN LISTS options)
    string(REGEX REPLACE ".*(--[a-z-]+)$" "\\1" option "${option}")
    string(FIND "${page}" "${option}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "the man page lacks ${option}")
    endif()
  endforeach()
elseif("$ENV{CI}" STREQUAL "true")
  message(FATAL_ERROR "no man page installed: help2man was not found at configure time (CI=true: "
                      "what a test needs must be installed, scripts/setup.sh install)")
else()
  message(STATUS "no man page installed (help2man was not found at configure time)")
endif()

# What bash completes after the words given, with the installed completion.
if(NOT EXISTS /usr/share/bash-completion/bash_completion)
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "bash-completion is not installed (CI=true: what a test needs must be "
                        "installed, scripts/setup.sh tests)")
  endif()
  message("skipped: the bash completion is not checked without bash-completion")
  return()
endif()
function(completes line expected)
  execute_process(
    COMMAND bash -c "source /usr/share/bash-completion/bash_completion
                     source ${completion}
                     COMP_LINE='${line}'; COMP_POINT=\${#COMP_LINE}
                     read -r -a COMP_WORDS <<<\"\$COMP_LINE\"
                     [[ \$COMP_LINE == *' ' ]] && COMP_WORDS+=('')
                     COMP_CWORD=\$((\${#COMP_WORDS[@]} - 1))
                     _standin; echo \"\${COMPREPLY[*]}\""
    OUTPUT_VARIABLE got OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT got STREQUAL expected)
    message(FATAL_ERROR "after \"${line}\" bash completes \"${got}\", not \"${expected}\"")
  endif()
endfunction()
completes("standin pl" "play")
completes("standin --profile /tmp sh" "shell")
completes("standin --ver" "--version")
completes("standin report total-t" "total-times")
completes("standin --host-version re" "")
