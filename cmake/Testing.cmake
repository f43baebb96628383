include(GoogleTest)

# tallyscope_add_test(NAME [EACH_CASE] SOURCES a.cpp b.cpp LIBS lib1 lib2)
# Builds one GoogleTest executable. On Linux each test case is its own CTest test; a Windows build
# runs the whole executable as one CTest test under the cross-compiling emulator (Wine), because
# every Wine start costs time, unless EACH_CASE asks for a test per case there too (for cases that
# take seconds, which then run side by side).
function(tallyscope_add_test name)
  cmake_parse_arguments(arg "EACH_CASE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} tallyscope_gtest_main tallyscope_warnings)
  if(CMAKE_CROSSCOMPILING AND arg_EACH_CASE)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "WINEDEBUG=-all")
  elseif(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "WINEDEBUG=-all")
  else()
    # Listing the cases of a sanitized executable can take longer than the default 5 s.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
