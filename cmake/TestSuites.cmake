# Run in script mode after a test program is linked: lists the program's tests and writes a CTest file that
# registers one test per GoogleTest suite, named "<Suite>.*" and run with that filter.
#
# A process per suite instead of per test: a test program's start (its libraries, the engine's allocators, the
# sanitizers' set-up and leak scan) costs more than most of its tests, and a suite's tests share their fixture and
# run together anyway whenever the program runs whole.
#
# In: TEST_EXECUTABLE, TEST_WORKING_DIR, CTEST_FILE, TEST_LABELS (comma-separated), TEST_TIMEOUT (seconds for one
# test); TEST_EACH (optional, true): one test per process instead, named "<Suite>.<Test>"; TEST_EACH_SUITES
# (optional, comma-separated): the suites run so, whatever TEST_EACH says.
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...) in script mode
foreach(_var TEST_EXECUTABLE TEST_WORKING_DIR CTEST_FILE TEST_TIMEOUT)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "TestSuites.cmake needs ${_var}")
  endif()
endforeach()

string(REPLACE "," ";" TEST_LABELS "${TEST_LABELS}")

execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_WORKING_DIR}"
                TIMEOUT 120
                RESULT_VARIABLE _result
                OUTPUT_VARIABLE _output
                ERROR_VARIABLE _errors)
if(NOT _result EQUAL 0)
  # The stale file goes, so CTest cannot run a list that no longer matches the program.
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${_result}):\n${_output}\n${_errors}")
endif()

# A suite line is "Name." (and a comment for typed suites); its tests follow, indented.
set(_suites "")
set(_suite "")
string(REPLACE ";" "\\;" _output "${_output}")
string(REPLACE "\n" ";" _lines "${_output}")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(_suite "${CMAKE_MATCH_1}")
    if(_suite MATCHES "^DISABLED_")
      set(_suite "")
    endif()
  elseif(_suite AND _line MATCHES "^  ([^ ]+)")
    set(_test "${CMAKE_MATCH_1}")
    # Disabled tests do not run under a suite's filter: a suite of nothing else gets no entry.
    if(NOT _test MATCHES "^DISABLED_")
      if(NOT DEFINED _count_${_suite})
        list(APPEND _suites "${_suite}")
        set(_count_${_suite} 0)
      endif()
      math(EXPR _count_${_suite} "${_count_${_suite}} + 1")
      list(APPEND _tests_${_suite} "${_test}")
    endif()
  endif()
endforeach()

# A program given more than the default 300 s a test holds long suites. Without the timings of an earlier run (a
# fresh clone) CTest would start them in the order they were added, last, where they ran on alone; a cost between the
# player runs' and the slow tests' (tavix_start_long_tests_first) starts them among the first.
set(_cost "")
if(TEST_TIMEOUT GREATER 300)
  set(_cost " COST 100")
endif()

function(add_entry name timeout)
  string(APPEND _content
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${name}]==] --tavix_all_skipped_exit_code=77)\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
    " LABELS [==[${TEST_LABELS}]==] TIMEOUT ${timeout} SKIP_RETURN_CODE 77${_cost})\n")
  set(_content "${_content}" PARENT_SCOPE)
endfunction()

set(_content "# Written by cmake/TestSuites.cmake from ${TEST_EXECUTABLE} --gtest_list_tests.\n")
string(REPLACE "," ";" _each_suites "${TEST_EACH_SUITES}")
foreach(_suite IN LISTS _suites)
  if(TEST_EACH OR _suite IN_LIST _each_suites)
    # A process per test, where the program asks for it (see tavix_tests).
    foreach(_test IN LISTS _tests_${_suite})
      add_entry("${_suite}.${_test}" ${TEST_TIMEOUT})
    endforeach()
    continue()
  endif()
  # One test's time, and half a minute for each further test of the suite, within half an hour.
  math(EXPR _timeout "${TEST_TIMEOUT} + 30 * (${_count_${_suite}} - 1)")
  if(_timeout GREATER 1800)
    set(_timeout 1800)
  endif()
  add_entry("${_suite}.*" ${_timeout})
endforeach()
file(WRITE "${CTEST_FILE}.new" "${_content}")
# Written only when it differs, so a relink that lists the same tests leaves CTest's file as it is.
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CTEST_FILE}.new" "${CTEST_FILE}")
file(REMOVE "${CTEST_FILE}.new")
