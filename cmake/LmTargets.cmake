# Shared compile settings: warnings, sanitizers and fuzzing instrumentation.

add_library(lm_options INTERFACE)
target_compile_options(lm_options INTERFACE -Wall -Wextra)
target_include_directories(lm_options INTERFACE
  ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)

if(LM_SANITIZE)
  set(_lm_san -fsanitize=${LM_SANITIZE} -fno-omit-frame-pointer)
  if(LM_SANITIZE MATCHES "undefined")
    list(APPEND _lm_san -fno-sanitize-recover=undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      # wx event tables call handlers through casted member pointers.
      list(APPEND _lm_san -fno-sanitize=function)
    endif()
  endif()
  add_compile_options(${_lm_san})
  add_link_options(${_lm_san})
endif()

if(LM_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LM_BUILD_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Everything carries coverage instrumentation; only fuzz targets link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Collects the sources of a folder (recursively) without naming each file,
# so that new class families need no edit of a shared list.
function(lm_glob_sources out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(NOT _srcs)
    # A library that holds nothing yet still builds, so its consumers link.
    set(_srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# Links libraries whole: their global objects (resource texts, factory entries)
# register themselves at start-up and must not be dropped by the linker.
function(lm_link_whole target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  foreach(lib ${ARGN})
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
    if(lib STREQUAL "lmx")
      lm_reuse_wx_pch(${target})
    endif()
  endforeach()
endfunction()

# Targets that use wx reuse the toolkit library's precompiled wx header.
function(lm_reuse_wx_pch target)
  get_target_property(_reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(NOT _reused)
    target_precompile_headers(${target} REUSE_FROM lmx)
  endif()
endfunction()
