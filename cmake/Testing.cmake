include(GoogleTest)

# 0: each case of a GoogleTest program is a CTest test of its own. N: each program is a few CTest
# tests of at most N cases each. The memcheck stage takes N, where a program under valgrind takes
# a second to start: a thousand starts of one case each cost more than the cases themselves.
set(TALLYSCOPE_TEST_SHARD_CASES 0 CACHE STRING
    "Cases of a test program per CTest test (0: a CTest test per case)")
set(tallyscope_shards_script ${CMAKE_CURRENT_LIST_DIR}/TestShards.cmake)

# tallyscope_discover_tests(NAME [PROPERTIES ...]): the CTest tests of the GoogleTest program NAME
# of the native build, with PROPERTIES (not ENVIRONMENT) on each.
function(tallyscope_discover_tests name)
  cmake_parse_arguments(arg "" "" "PROPERTIES" ${ARGN})
  if(TALLYSCOPE_TEST_SHARD_CASES GREATER 0)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_shards.cmake)
    file(GENERATE OUTPUT ${script} CONTENT "set(program [==[$<TARGET_FILE:${name}>]==])
set(name [==[${name}]==])
set(cases_per_shard ${TALLYSCOPE_TEST_SHARD_CASES})
set(folder [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(properties ${arg_PROPERTIES})
include([==[${tallyscope_shards_script}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  else()
    # Listing the cases of a sanitized executable can take longer than the default 5 s.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()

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
    tallyscope_discover_tests(${name})
  endif()
endfunction()
