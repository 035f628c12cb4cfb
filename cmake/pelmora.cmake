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

# A GoogleTest binary run under Wine by CTest.
#   pm_add_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [TYPELIB] [EXCLUSIVE] [TIMEOUT s])
# EXCLUSIVE tests own the desktop (the bar's window class, app bars, hot keys, the
# screen): CTest never runs two of them at once.
function(pm_add_test name)
  cmake_parse_arguments(T "TYPELIB;EXCLUSIVE" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE pmtest ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PM_TEST_BIN_DIR})
  if(T_TYPELIB)
    pm_embed_typelib(${name})
  endif()
  add_dependencies(${name} pm_stage)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 180)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_EXCLUSIVE)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK desktop)
  endif()
endfunction()
include(${CMAKE_SOURCE_DIR}/cmake/subsystem.cmake)
