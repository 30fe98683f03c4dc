# Run by CTest (see LmTestsByFile.cmake): writes one test per source file of a
# GoogleTest program into a CTest file.

# A file's name as the entry shows it: its path below tests/.
function(_lm_test_file_name out file)
  string(REGEX REPLACE "^(.*/)?tests/" "" name "${file}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

function(lm_discover_tests_by_file target executable working_dir labels ctest_file)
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

  set(script "")
  set(index 0)
  foreach(file ${files})
    _lm_test_file_name(name "${file}")
    string(SUBSTRING "${names_${index}}" 1 -1 filter)
    string(APPEND script
      "add_test([==[${target}:${name}]==] [==[${executable}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${target}:${name}]==] PROPERTIES WORKING_DIRECTORY [==[${working_dir}]==]"
      " LABELS [==[${labels}]==])\n")
    math(EXPR index "${index} + 1")
  endforeach()
  file(WRITE ${ctest_file} "${script}")
  file(REMOVE ${json})
endfunction()
