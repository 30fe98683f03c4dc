# Where an installed program keeps its parts: the program in <prefix>/bin, the
# libraries it loads in <prefix>/lib/<program>/, the data folder (texts and the
# shipped device files) in <prefix>/share/<program>. The program finds them from
# its own path.
set(LM_PROGRAM_NAME dravonpc)
install(TARGETS dravonpc RUNTIME DESTINATION bin)
install(TARGETS Zsp_RM Axlebridge LIBRARY DESTINATION lib/${LM_PROGRAM_NAME})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION share/${LM_PROGRAM_NAME}/resources
  PATTERN sources EXCLUDE PATTERN schematics EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/schematics/ DESTINATION share/${LM_PROGRAM_NAME}/schematics)
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/files/ DESTINATION share/${LM_PROGRAM_NAME}/files)

# The test installs the build into a temporary prefix and connects to the
# simulator from there.
if(LM_BUILD_TESTS AND NOT LM_THREAD_TESTS_ONLY AND TARGET lm_installprobe)
  add_test(NAME InstalledProgram.FindsItsLibraryAndConnectsToTheSimulator
    COMMAND ${CMAKE_COMMAND}
      -DBUILD_DIR=${CMAKE_BINARY_DIR}
      -DPROBE=$<TARGET_FILE:lm_installprobe>
      -DPROGRAM=${LM_PROGRAM_NAME}
      -P ${PROJECT_SOURCE_DIR}/tests/install/installedprogram_test.cmake)
  set_tests_properties(InstalledProgram.FindsItsLibraryAndConnectsToTheSimulator PROPERTIES LABELS headless)
endif()
