# Batched compilation: with LM_UNITY_BUILD on, the sources of a library or a test
# program are compiled a few at a time, each batch one unit that includes them,
# so that the toolkit's and the test framework's headers are parsed once per batch
# rather than once per source. ./run-tests builds this way; ./run-program and a
# plain configure compile every source on its own.
#
# CMake's own unity build names the sources by absolute path, which puts the
# clone's folder into every unit (and into __FILE__) and keeps a compiler cache
# shared by clones in other folders from serving it. The batches here name each
# source relative to the top of the tree, found through the include path, so a
# batch compiles the same in any clone.
option(LM_UNITY_BUILD "Compile the sources of each library and test program in batches" OFF)
set(LM_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch in a batched build")

# Sources that build in no batch: they define macros (the X server's headers
# define None and Bool) or include headers (the kernel's terminal structures) that
# other sources' code cannot stand, name things through a using declaration that
# a header of another source then finds ambiguous, or define at file scope what
# another source defines where the scan below does not look (in an enum). Paths
# from the top of the tree. Most clashes of names need no entry: sources that
# define the same name at file scope go to separate batches (_lm_unity_names).
set(LM_UNITY_SINGLE_SOURCES
  core/lmwstring.cpp
  src/family2/solmaracomthread.cpp
  src/family2/solmaraparameterobjectvector.cpp
  tests/src/shell/panes/taskbarpanel_guitest.cpp
  tests/src/shell/programrun_support.cpp
  tools/fakedrive/fakeline.cpp
  zsp_rm/zspserialport.cpp
  tests/zsp_rm/zspserialport_test.cpp
  tests/src/family2/solmaraconnection_threadtest.cpp
)

# Turns the C++ sources of each target into batches (call once every source
# has been added to the targets).
function(lm_unity_build)
  if(NOT LM_UNITY_BUILD)
    return()
  endif()
  foreach(target ${ARGN})
    if(TARGET ${target})
      _lm_unity_batch(${target})
    endif()
  endforeach()
endfunction()

function(_lm_unity_batch target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batchable "")
  foreach(source ${sources})
    if(source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    if(NOT path MATCHES "\\.cpp$" OR relative MATCHES "^\\.\\./" OR relative IN_LIST LM_UNITY_SINGLE_SOURCES)
      continue()
    endif()
    list(APPEND batchable ${relative})
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  list(SORT batchable)

  # Each source goes to the first batch that has room and holds no source
  # defining one of the names it defines.
  set(count 0)
  set(batched "")
  foreach(relative ${batchable})
    _lm_unity_names(names alone ${PROJECT_SOURCE_DIR}/${relative})
    if(alone)
      continue()
    endif()
    list(APPEND batched ${relative})
    set(placed ${count})
    set(k 0)
    while(k LESS count)
      if(_size_${k} LESS LM_UNITY_BATCH_SIZE)
        set(clash FALSE)
        foreach(name ${names})
          string(REGEX REPLACE "=.*" "" bare "${name}")
          # A name clashes with a definition of it, and with a using
          # declaration of it unless the same one.
          if(bare IN_LIST _names_${k} OR (NOT name IN_LIST _names_${k} AND bare IN_LIST _bare_${k}))
            set(clash TRUE)
            break()
          endif()
        endforeach()
        if(NOT clash)
          set(placed ${k})
          break()
        endif()
      endif()
      math(EXPR k "${k} + 1")
    endwhile()
    if(placed EQUAL count)
      set(_size_${count} 0)
      set(_names_${count} "")
      set(_bare_${count} "")
      set(_content_${count} "")
      math(EXPR count "${count} + 1")
    endif()
    math(EXPR _size_${placed} "${_size_${placed}} + 1")
    list(APPEND _names_${placed} ${names})
    foreach(name ${names})
      string(REGEX REPLACE "=.*" "" bare "${name}")
      list(APPEND _bare_${placed} ${bare})
    endforeach()
    string(APPEND _content_${placed} "#include \"${relative}\"\n")
  endforeach()

  if(count EQUAL 0)
    return()
  endif()
  set(folder ${PROJECT_BINARY_DIR}/unity/${target})
  set(batch_files "")
  math(EXPR last "${count} - 1")
  foreach(k RANGE ${last})
    _lm_unity_write(${folder}/batch${k}.cpp "${_content_${k}}")
    list(APPEND batch_files ${folder}/batch${k}.cpp)
  endforeach()

  list(TRANSFORM batched PREPEND ${PROJECT_SOURCE_DIR}/)
  set_source_files_properties(${batched} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batch_files})
  # The batch finds its sources from the top of the tree.
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # A batch whose sources collide is compiled source by source.
  get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
  if(NOT launcher)
    set(launcher "")
  endif()
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/lm-unity-compile ${launcher})
endfunction()

# The names a source defines at file scope, read from its lines that start in
# the first column (this tree indents everything else): constants, variables,
# functions, types, using declarations and macros. Member definitions
# (Class::Name) and the invocations of macros (ALL_CAPS, wx...) define none.
function(_lm_unity_names out single path)
  file(READ ${path} text)
  # No semicolons in list items.
  string(REPLACE ";" "`" text "${text}")
  string(REGEX MATCHALL "\n[A-Za-z_#][^\n]*" lines "\n${text}")
  set(names "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line MATCHES "^template[ \t]*<[^>]*>[ \t]*(.*)$")
      set(line "${CMAKE_MATCH_1}")
    endif()
    set(name "")
    if(line MATCHES "^#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      set(name ${CMAKE_MATCH_1})
    elseif(line MATCHES "^using[ \t]+namespace[ \t]+([A-Za-z_][A-Za-z0-9_:]*)" AND NOT CMAKE_MATCH_1 MATCHES "^std(::|$)")
      # Every name of that namespace comes into the batch, unseen here.
      set(${out} "" PARENT_SCOPE)
      set(${single} TRUE PARENT_SCOPE)
      return()
    elseif(line MATCHES "^#" OR line MATCHES "^(namespace|template|return|extern|static_assert|typedef|friend|using[ \t]+namespace)([^A-Za-z0-9_]|$)")
    elseif(line MATCHES "^using[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*=")
      set(name ${CMAKE_MATCH_1})
    elseif(line MATCHES "^using[ \t]+([^=`]*::([A-Za-z_][A-Za-z0-9_]*))[ \t]*`")
      # The same using declaration may stand in two sources of a batch.
      set(bare "${CMAKE_MATCH_2}")
      string(REGEX REPLACE "[ \t]" "" target "${CMAKE_MATCH_1}")
      set(name "${bare}=${target}")
    elseif(line MATCHES "^(class|struct|union|enum)[ \t]+((class|struct)[ \t]+)?([A-Za-z_][A-Za-z0-9_]*)")
      set(name ${CMAKE_MATCH_4})
    elseif(line MATCHES "^([^=({[`]+)")
      set(prefix "${CMAKE_MATCH_1}")
      if(NOT prefix MATCHES "::[ \t]*~?[A-Za-z_][A-Za-z0-9_]*[ \t]*$" AND prefix MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \t]*$")
        set(name ${CMAKE_MATCH_1})
      endif()
    endif()
    if(name AND NOT name MATCHES "^[A-Z0-9_]+$" AND NOT name MATCHES "^wx[A-Z]" AND NOT name MATCHES "^(operator|main|const|static|inline)(=|$)")
      list(APPEND names ${name})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} ${names} PARENT_SCOPE)
  set(${single} FALSE PARENT_SCOPE)
endfunction()

# Writes a batch only when its list changed, so that a new configure does not
# rebuild the batches that stayed the same.
function(_lm_unity_write file content)
  set(text "// Generated by CMake: sources compiled as one unit.\n${content}")
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()
