# Run after each test executable is linked (cmake -P): lists its tests and writes CTEST_FILE
# with one ctest test per googletest suite, all of the suite's tests in one process, since
# the start of a test process (the Qt application, the static objects, and under the
# sanitizers their runtime) costs more than most tests. The suites named in PER_TEST keep
# one process per test.
#
# TEST_EXECUTABLE  the test program
# FOLDER           the test folder: the prefix of the names and the label
# FILTER           googletest filter the listing honours (POSITIVE[-NEGATIVE])
# PER_TEST         the suites run one test per process, separated by commas; * for all
# TIMEOUT          the time limit of one test (s); a suite gets it for its first test and
#                  TIMEOUT_EACH for each further one
# CTEST_FILE       the file written

cmake_minimum_required(VERSION 3.22)

string(REPLACE "," ";" PER_TEST "${PER_TEST}")
set(ENV{QT_QPA_PLATFORM} offscreen)
set(list_args --gtest_list_tests)
if(FILTER)
  list(APPEND list_args "--gtest_filter=${FILTER}")
endif()
execute_process(COMMAND "${TEST_EXECUTABLE}" ${list_args}
  TIMEOUT 120
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${output}\n${errors}")
endif()

# The negative part of the filter applies within each suite too; a positive part names the
# tests to run, so a suite run under it names its listed tests one by one.
set(negative "")
set(positive "")
if(FILTER)
  string(FIND "${FILTER}" "-" dash)
  if(dash GREATER_EQUAL 0)
    string(SUBSTRING "${FILTER}" 0 ${dash} positive)
    math(EXPR after "${dash} + 1")
    string(SUBSTRING "${FILTER}" ${after} -1 negative)
  else()
    set(positive "${FILTER}")
  endif()
endif()

# The listing: "Suite.  # TypeParam = ..." then "  Test  # GetParam() = ..." per test.
string(REPLACE ";" "\\;" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(tests_${key} "")
  elseif(NOT suite STREQUAL "" AND line MATCHES "^  ([^ ]+)$")
    list(APPEND tests_${key} "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(script "")
macro(add_one name filter count)
  math(EXPR limit "${TIMEOUT} + (${count} - 1) * ${TIMEOUT_EACH}")
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen"
    " LABELS [==[${FOLDER}]==] TIMEOUT ${limit})\n")
endmacro()
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  list(LENGTH tests_${key} count)
  if(count EQUAL 0)
    continue()
  endif()
  if(PER_TEST STREQUAL "*" OR suite IN_LIST PER_TEST)
    foreach(test IN LISTS tests_${key})
      add_one("${FOLDER}.${suite}.${test}" "${suite}.${test}" 1)
    endforeach()
    continue()
  endif()
  if(positive)
    list(TRANSFORM tests_${key} PREPEND "${suite}." OUTPUT_VARIABLE names)
    string(JOIN ":" filter ${names})
  else()
    set(filter "${suite}.*")
  endif()
  if(negative)
    string(APPEND filter "-${negative}")
  endif()
  add_one("${FOLDER}.${suite}" "${filter}" ${count})
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
