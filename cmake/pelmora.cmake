# Helpers shared by every folder of the build.

# Windows paths of this build's folders, for code that must find them at run time (tests).
function(pm_winpath out path)
  string(REPLACE "/" "\\\\" p "${path}")
  set(${out} "Z:${p}" PARENT_SCOPE)
endfunction()

# Embed the type library as TYPELIB 1 into an executable (the host, and tests that
# need type information through the module's own resources).
function(pm_embed_typelib target)
  target_sources(${target} PRIVATE ${PM_TYPELIB_RC})
  add_dependencies(${target} pmtypelib_gen)
endfunction()

# The runtime DLLs of the compiler that must sit beside the executable.
set(PM_RUNTIME_DLLS "")
foreach(dll libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE p OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(p "${p}" REALPATH)
  list(APPEND PM_RUNTIME_DLLS "${p}")
endforeach()

# The staged installation holds stripped binaries: Wine reads every section of
# a module into memory at each start, debug sections included. The debug
# information stays beside the build in build/debug/<file>.debug, and each
# stripped binary names its file (a GNU debug link), for whoever reads a crash
# dump or a backtrace.
set(PM_DEBUG_DIR ${CMAKE_BINARY_DIR}/debug)

# Strips a binary of this build in place once it is linked.
function(pm_strip_staged target)
  set(debug ${PM_DEBUG_DIR}/$<TARGET_FILE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PM_DEBUG_DIR}
    COMMAND ${PM_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug}
    COMMAND ${PM_OBJCOPY} --strip-unneeded --add-gnu-debuglink=${debug} $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# Stripped copies of the compiler's runtime DLLs in build/runtime, for staging;
# sets out to their paths.
function(pm_strip_runtime_dlls out)
  set(stripped "")
  foreach(dll ${PM_RUNTIME_DLLS})
    get_filename_component(name ${dll} NAME)
    set(copy ${CMAKE_BINARY_DIR}/runtime/${name})
    add_custom_command(OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PM_DEBUG_DIR} ${CMAKE_BINARY_DIR}/runtime
      COMMAND ${PM_OBJCOPY} --only-keep-debug ${dll} ${PM_DEBUG_DIR}/${name}.debug
      COMMAND ${PM_OBJCOPY} --strip-unneeded --add-gnu-debuglink=${PM_DEBUG_DIR}/${name}.debug ${dll} ${copy}
      DEPENDS ${dll}
      COMMENT "Stripping ${name}"
      VERBATIM)
    list(APPEND stripped ${copy})
  endforeach()
  set(${out} ${stripped} PARENT_SCOPE)
endfunction()

# A GoogleTest binary run under Wine by CTest.
#   pm_add_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [TYPELIB] [EXCLUSIVE] [TIMEOUT s]
#               [ARGS --gtest_filter=...])
# EXCLUSIVE tests own the desktop (the bar's window class, app bars, hot keys, the
# screen): CTest never runs two of them at once.
function(pm_add_test name)
  cmake_parse_arguments(T "TYPELIB;EXCLUSIVE" "TIMEOUT" "SOURCES;LIBS;ARGS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE pmtest ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PM_TEST_BIN_DIR})
  if(T_TYPELIB)
    pm_embed_typelib(${name})
  endif()
  add_dependencies(${name} pm_stage)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no ${T_ARGS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 180)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_EXCLUSIVE)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK desktop)
  endif()
endfunction()
include(${CMAKE_SOURCE_DIR}/cmake/subsystem.cmake)
