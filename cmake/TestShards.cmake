# Read by CTest when it gathers the tests (a TEST_INCLUDE_FILES script): lists the cases of
# `program` and adds the program as tests of at most `cases_per_shard` cases each, GoogleTest's
# sharding dealing the cases out among them. Set by the script that includes this one: program,
# name, cases_per_shard, folder (the working folder) and properties (more test properties).
execute_process(COMMAND "${program}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  # A program that cannot list its cases is a test that fails, and says why when it runs.
  add_test("${name}_NOT_LISTED" "${program}" --gtest_list_tests)
  return()
endif()
# Suites stand at the start of a line, their cases below them, indented by two spaces.
string(REGEX MATCHALL "\n  [^\n]+" cases "\n${listing}")
list(LENGTH cases count)
math(EXPR shards "(${count} + ${cases_per_shard} - 1) / ${cases_per_shard}")
if(shards LESS 1)
  set(shards 1)
endif()
# A time limit given for one case holds for each case of a share.
list(FIND properties TIMEOUT at)
if(at GREATER -1)
  math(EXPR at "${at} + 1")
  list(GET properties ${at} limit)
  math(EXPR limit "${limit} * ((${count} + ${shards} - 1) / ${shards})")
  list(REMOVE_AT properties ${at})
  list(INSERT properties ${at} ${limit})
endif()
math(EXPR last "${shards} - 1")
foreach(index RANGE ${last})
  math(EXPR shown "${index} + 1")
  set(test "${name}/${shown}-of-${shards}")
  add_test("${test}" "${program}")
  # No skip expression: a share passes when all its cases pass or skip, and fails when one fails.
  set_tests_properties("${test}" PROPERTIES WORKING_DIRECTORY "${folder}" ENVIRONMENT
                       "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}" ${properties})
endforeach()
