# Every target of ours gets the same warning set; CI turns them into errors.
add_library(tallyscope_warnings INTERFACE)
target_compile_options(tallyscope_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                 -Wsign-conversion)
# GCC 12 at -O2 and above reports overlapping copies inside std::string's operator+ that cannot
# happen (GCC bug 105651); the warning is silenced there only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tallyscope_warnings INTERFACE -Wno-restrict)
endif()
# The sanitizers' instrumentation makes GCC see uninitialised reads in library code that has none
# (std::regex, std::function); the optimised build without sanitizers keeps the warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  target_compile_options(tallyscope_warnings INTERFACE -Wno-maybe-uninitialized)
endif()
if(TALLYSCOPE_WERROR)
  target_compile_options(tallyscope_warnings INTERFACE -Werror)
endif()
