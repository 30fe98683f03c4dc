# Run by CTest (see LmTestsByFile.cmake): writes one test per source file of a
# GoogleTest program into a CTest file.

# A file's name as the entry shows it: its path below tests/.
function(_lm_test_file_name out file)
  string(REGEX REPLACE "^(.*/)?tests/" "" name "${file}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# One CTest entry: runner (when given) runs the program with the filter.
function(_lm_add_entry out name runner executable filter working_dir labels)
  set(command "[==[${executable}]==] [==[--gtest_filter=${filter}]==]")
  if(runner)
    set(command "bash [==[${runner}]==] ${command}")
  endif()
  string(CONCAT entry "add_test([==[${name}]==] ${command})\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${working_dir}]==]"
    " LABELS [==[${labels}]==])\n")
  set(${out} "${${out}}${entry}" PARENT_SCOPE)
endfunction()

# runner: a script that runs each entry's command, or empty; own_process: full
# test names that get an entry of their own.
function(lm_discover_tests_by_file target executable working_dir labels ctest_file runner own_process)
  set(json ${ctest_file}.json)
  file(REMOVE ${json})
  execute_process(COMMAND ${executable} --gtest_list_tests --gtest_output=json:${json}
    WORKING_DIRECTORY ${working_dir} TIMEOUT 60
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT EXISTS ${json})
    message(FATAL_ERROR "Listing the tests of ${executable} failed (${result}):\n${output}")
  endif()
  file(READ ${json} text)

  # Full test names, grouped by the file that defines them, in the order listed.
  set(files "")
  set(script "")
  set(own_found "")
  string(JSON suite_count LENGTH "${text}" testsuites)
  if(suite_count GREATER 0)
    math(EXPR last_suite "${suite_count} - 1")
    foreach(s RANGE ${last_suite})
      string(JSON suite GET "${text}" testsuites ${s})
      string(JSON suite_name GET "${suite}" name)
      string(JSON test_count LENGTH "${suite}" testsuite)
      math(EXPR last_test "${test_count} - 1")
      foreach(t RANGE ${last_test})
        string(JSON test GET "${suite}" testsuite ${t})
        string(JSON test_name GET "${test}" name)
        string(JSON file GET "${test}" file)
        if(suite_name MATCHES "^DISABLED_|/DISABLED_" OR test_name MATCHES "^DISABLED_")
          continue()
        endif()
        list(FIND own_process "${suite_name}.${test_name}" own)
        if(own GREATER -1)
          list(APPEND own_found "${suite_name}.${test_name}")
          _lm_add_entry(script "${target}:${suite_name}.${test_name}" "${runner}" "${executable}"
            "${suite_name}.${test_name}" "${working_dir}" "${labels}")
          continue()
        endif()
        list(FIND files "${file}" index)
        if(index LESS 0)
          list(LENGTH files index)
          list(APPEND files "${file}")
          set(names_${index} "")
        endif()
        string(APPEND names_${index} ":${suite_name}.${test_name}")
      endforeach()
    endforeach()
  endif()

  foreach(test ${own_process})
    list(FIND own_found "${test}" found)
    if(found LESS 0)
      message(FATAL_ERROR "${target} has no test ${test}, named to run in a process of its own")
    endif()
  endforeach()

  set(index 0)
  foreach(file ${files})
    _lm_test_file_name(name "${file}")
    string(SUBSTRING "${names_${index}}" 1 -1 filter)
    _lm_add_entry(script "${target}:${name}" "${runner}" "${executable}" "${filter}" "${working_dir}" "${labels}")
    math(EXPR index "${index} + 1")
  endforeach()
  file(WRITE ${ctest_file} "${script}")
  file(REMOVE ${json})
endfunction()
