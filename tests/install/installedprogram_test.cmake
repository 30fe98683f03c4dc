# Installs the build into a temporary prefix, checks where program, library and
# data folder landed, and connects to the simulator from the installed tree.
# The program does not connect from its command line, so a probe that binds the
# library the same way takes its place under its name: it then looks exactly
# where the installed program looks.
set(prefix ${BUILD_DIR}/install-test)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

foreach(part bin/${PROGRAM} lib/${PROGRAM}/libZsp_RM.so lib/${PROGRAM}/libAxlebridge.so share/${PROGRAM}/resources
    share/${PROGRAM}/files/@SIMULATOR@.drv)
  if(NOT EXISTS ${prefix}/${part})
    message(FATAL_ERROR "not installed: ${part}")
  endif()
endforeach()
if(EXISTS ${prefix}/bin/libZsp_RM.so)
  message(FATAL_ERROR "the library lies beside the installed program")
endif()
if(EXISTS ${prefix}/share/${PROGRAM}/resources/sources)
  message(FATAL_ERROR "the sources of the shipped device files are installed")
endif()

file(COPY_FILE ${PROBE} ${prefix}/bin/${PROGRAM})
# From another folder and without a loader path: neither may help it.
set(ENV{LD_LIBRARY_PATH} "")
execute_process(COMMAND ${prefix}/bin/${PROGRAM}
  WORKING_DIRECTORY ${prefix}
  RESULT_VARIABLE probed OUTPUT_VARIABLE said ERROR_VARIABLE complained)
message(STATUS "${said}")
if(NOT probed EQUAL 0)
  message(FATAL_ERROR "the installed tree does not connect to the simulator: ${said} ${complained}")
endif()
if(NOT said MATCHES "library: ${prefix}/lib/${PROGRAM}/libZsp_RM.so")
  message(FATAL_ERROR "the library was not found in lib/${PROGRAM}: ${said}")
endif()
file(REMOVE_RECURSE ${prefix})
