# Shared helpers for the project's targets.

# Warnings for our own code only (Qt headers come in as system headers).
function(tavlo_warnings target)
  if(MSVC)
    # The sources are UTF-8 (the Arabic texts among them), whatever the system's code page.
    target_compile_options(${target} PRIVATE /W4 /wd4100 /utf-8 /permissive-)
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Winvalid-pch)
  # g++ 12 reports QString members of std::variant as "maybe uninitialized" once it inlines them;
  # the reports are false and bury real warnings.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    # In a unity batch every source is an included file, so g++ takes the test fixtures in
    # anonymous namespaces for types of a header.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Collect the sources below DIR, leaving out the platform backends of other systems.
function(tavlo_collect_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
         "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h"
         "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc")
    list(APPEND files ${found})
  endforeach()
  if(WIN32)
    list(FILTER files EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER files EXCLUDE REGEX "_win\\.cpp$")
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# A static part of the application module: compiled once, linked into `app` and into the tests.
function(tavlo_add_part name)
  cmake_parse_arguments(P "" "PCH;PCH_FROM" "DIRS;DEPS" ${ARGN})
  tavlo_collect_sources(srcs ${P_DIRS})
  if(NOT srcs)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${stub}" "// This part has no sources yet.\n")
    set(srcs "${stub}")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${P_DEPS})
  # PCH is core (Qt Core), gui (with Qt Gui) or widgets (the default); PCH_FROM names a part whose
  # headers this one reuses (its Qt module definitions must be the same).
  if(P_PCH_FROM)
    tavlo_reuse_pch(${name} ${P_PCH_FROM})
  elseif(P_PCH STREQUAL "core")
    target_precompile_headers(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch_core.h")
  elseif(P_PCH STREQUAL "gui")
    target_precompile_headers(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch_gui.h")
  else()
    target_precompile_headers(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch.h")
  endif()
  tavlo_warnings(${name})
endfunction()

# `target` compiles with the precompiled headers of the part `from`. The headers were made with
# the Qt module definitions of all of the part's dependencies, its private ones included, so the
# target takes the same dependencies; a missing definition makes g++ ignore the headers.
function(tavlo_reuse_pch target from)
  target_precompile_headers(${target} REUSE_FROM ${from})
  target_link_libraries(${target} PRIVATE "$<TARGET_PROPERTY:${from},LINK_LIBRARIES>")
endfunction()
