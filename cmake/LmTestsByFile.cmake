# Registers a GoogleTest program with CTest as one test per source file: each
# entry runs, in one process, exactly the tests that file defines (a filter of
# their full names), so every test still runs once, in a process shared only
# with the tests of its own file. A failure names the file in CTest's list and
# the test in GoogleTest's "[  FAILED  ]" lines (shown with --output-on-failure).
# Starting a sanitized program and checking its leaks at exit cost more than
# most tests themselves: one process per file rather than per test saves that.
#
# The list is read from the built program when CTest starts (as
# gtest_discover_tests does in PRE_TEST mode), from GoogleTest's own JSON list,
# which gives each test's file.
#
# RETRY_ONCE runs an entry through lm-retry-failed-tests: the tests of a file
# that failed (or never ran, after a crash) run once more in a fresh process,
# and each that passes only then is printed and noted in the file named by the
# environment variable LM_RETRIED_TESTS. OWN_PROCESS names tests (full
# GoogleTest names) that run as entries of their own, each in a fresh process;
# a name that the program does not define stops the test run.
#
# lm_add_tests_by_file(<target> LABELS <labels...> [RETRY_ONCE] [OWN_PROCESS <tests...>])
set(_LM_TESTS_BY_FILE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/LmTestsByFileDiscover.cmake)
set(_LM_RETRY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/lm-retry-failed-tests)

function(lm_add_tests_by_file target)
  cmake_parse_arguments(ARG "RETRY_ONCE" "" "LABELS;OWN_PROCESS" ${ARGN})
  set(runner "")
  if(ARG_RETRY_ONCE)
    set(runner ${_LM_RETRY_SCRIPT})
  endif()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_byfile)
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${base}_tests.cmake\" OR\n"
    "     NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR\n"
    "     NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"${_LM_TESTS_BY_FILE_SCRIPT}\")\n"
    "    include(\"${_LM_TESTS_BY_FILE_SCRIPT}\")\n"
    "    lm_discover_tests_by_file([==[${target}]==] [==[$<TARGET_FILE:${target}>]==]\n"
    "      [==[${CMAKE_CURRENT_BINARY_DIR}]==] [==[${ARG_LABELS}]==] [==[${base}_tests.cmake]==]\n"
    "      [==[${runner}]==] [==[${ARG_OWN_PROCESS}]==])\n"
    "  endif()\n"
    "  include(\"${base}_tests.cmake\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()
