# Each text as one word of a systemd command line, against the word systemd reads back as that
# text: blanks kept inside by the quotes, specifiers and escapes written so that they stand for
# themselves.
include(${SOURCE}/cmake/SystemdExecWord.cmake)
set(cases
    "/usr/local/bin/standin|\"/usr/local/bin/standin\""
    "/opt/pre fix/bin/standin|\"/opt/pre fix/bin/standin\""
    "/opt/pre fix%h/bin/standin|\"/opt/pre fix%%h/bin/standin\""
    "/opt/cost$HOME/bin/standin|\"/opt/cost$HOME/bin/standin\""
    "/opt/100%%/bin|\"/opt/100%%%%/bin\""
    "/opt/say \"hi\"/bin|\"/opt/say \\\"hi\\\"/bin\""
    "/opt/back\\slash|\"/opt/back\\\\slash\""
    "/opt/tab\there|\"/opt/tab\\there\"")
set(failed "")
foreach(row IN LISTS cases)
  string(FIND "${row}" "|" bar)
  string(SUBSTRING "${row}" 0 ${bar} text)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${row}" ${after} -1 expected)
  systemd_exec_word(word "${text}")
  if(NOT word STREQUAL expected)
    string(APPEND failed "  ${text}: ${word}, not ${expected}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "words systemd would not read back as the text:\n${failed}")
endif()
