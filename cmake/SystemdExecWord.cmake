# systemd_exec_word(OUT TEXT): TEXT as one word of a systemd unit's command line (ExecStart=),
# standing for itself: in double quotes, so that blanks stay inside the word, with the backslash,
# the double quote and control characters written as C-style escapes, and `%` doubled, since
# systemd expands specifiers (%h, %i, ...) in quoted words too. A `$` stays as it is: the command
# line that holds the word begins with ":", which keeps systemd from expanding variables in it.
function(systemd_exec_word out text)
  string(REPLACE "\\" "\\\\" word "${text}")
  string(REPLACE "\"" "\\\"" word "${word}")
  string(REPLACE "%" "%%" word "${word}")
  string(REPLACE "\n" "\\n" word "${word}")
  string(REPLACE "\t" "\\t" word "${word}")
  string(REPLACE "\r" "\\r" word "${word}")
  set(${out} "\"${word}\"" PARENT_SCOPE)
endfunction()
