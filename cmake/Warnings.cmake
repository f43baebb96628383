# Every target of ours gets the same warning set; CI turns them into errors.
add_library(tallyscope_warnings INTERFACE)
target_compile_options(tallyscope_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
if(TALLYSCOPE_WERROR)
  target_compile_options(tallyscope_warnings INTERFACE -Werror)
endif()
