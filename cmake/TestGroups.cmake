# Writes the CTest file of one test executable (run after each link, see qel_add_test_groups):
#   cmake -DEXECUTABLE=... -DNAME=... -DOUTPUT=... -DWORKING_DIRECTORY=... -DOWN_PROCESS=a,b -P
# One CTest test per suite, named "<NAME>:<suite>", runs the suite's tests in one process.
# The suites in OWN_PROCESS get one CTest test per test, named "<NAME>:<suite>.<test>".
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

string(REPLACE "," ";" own_process "${OWN_PROCESS}")
# The listing: "Suite." lines, each followed by its "  Test" lines; parameters and types stand
# in comments after a '#', which may hold any character.
string(REGEX REPLACE "[ ]*#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suite_count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.$")
    math(EXPR suite_count "${suite_count} + 1")
    set(suite_${suite_count} "${CMAKE_MATCH_1}")
    set(tests_${suite_count})
  elseif(line MATCHES "^  ([^ ]+)$" AND suite_count GREATER 0)
    list(APPEND tests_${suite_count} "${CMAKE_MATCH_1}")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests: line not understood: '${line}'")
  endif()
endforeach()

set(content "# Written by cmake/TestGroups.cmake from ${EXECUTABLE} --gtest_list_tests.\n")
macro(add_group test_name filter cost)
  string(APPEND content
    "add_test([==[${test_name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${test_name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    # Until CTest has timed a run, the suites with more tests start first.
    " COST ${cost}")
endmacro()
set(indexes)
if(suite_count GREATER 0)
  foreach(i RANGE 1 ${suite_count})
    list(APPEND indexes ${i})
  endforeach()
endif()
foreach(i IN LISTS indexes)
  set(suite "${suite_${i}}")
  list(LENGTH tests_${i} test_count)
  if(suite IN_LIST own_process)
    foreach(test IN LISTS tests_${i})
      add_group("${NAME}:${suite}.${test}" "${suite}.${test}" 1)
      # A single test that skips shows as skipped; a group's output may hold a skip beside a failure.
      string(APPEND content " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
    endforeach()
  else()
    add_group("${NAME}:${suite}" "${suite}.*" ${test_count})
    string(APPEND content ")\n")
  endif()
  list(REMOVE_ITEM own_process "${suite}")
endforeach()
if(own_process)
  message(FATAL_ERROR "${NAME}: no suite named ${own_process} (OWN_PROCESS in tests/CMakeLists.txt)")
endif()

# Rewritten only when it changes, so CTest and the build see a changed file only then.
file(WRITE "${OUTPUT}.new" "${content}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
