# crv415_add_module(<name> <source>...)
#
# Builds a curve module from C or C++ sources: a shared library named <name>
# with the platform's suffix and no "lib" prefix, so that
# crv415_add_module(usercode mycurves.c) gives usercode.so on Linux,
# usercode.dylib on macOS and usercode.dll on Windows. The code is
# position-independent and hidden: only the routines that
# <crv415/usercode.h> declares leave the module. It links the C maths library
# and refuses unresolved symbols at link time, because the program loads a
# module with every symbol resolved at once and would refuse it then. With
# MinGW it also writes the debug information the fault box reads lines from.
#
# It turns on the compiler's warnings (-Wall -Wextra, /W4 with MSVC), with
# -Wmissing-prototypes for C and -Wmissing-declarations for C++: the header
# declares exactly the routines the program looks for, so a routine whose name
# is misspelt (DrawBb for DrawBB) is a function without a declaration and is
# flagged when it compiles. Warnings stay warnings; add -Werror yourself.
#
# Also adds the target run_<name>, which builds the module and starts the
# program on it (crv415 --module <the built file>), and, for the first module
# of a project, the target run that does the same.
#
# With -DCRV415_MODULE_ASAN=ON the modules are built with AddressSanitizer, which names a
# memory error (a read past a block, a write past a local array, a use of freed memory) with
# the routine and the line where it happens; the program starts such a module's process with
# the sanitizer's runtime.
include_guard(GLOBAL)

option(CRV415_MODULE_ASAN "Build curve modules with AddressSanitizer" OFF)

function(crv415_add_module name)
  if(NOT ARGN)
    message(FATAL_ERROR "crv415_add_module(${name}): no source files given")
  endif()

  add_library(${name} MODULE ${ARGN})
  target_link_libraries(${name} PRIVATE CRV415::contract)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX "${CMAKE_SHARED_LIBRARY_SUFFIX}"
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(MSVC)
    target_compile_options(${name} PRIVATE /W4)
  else()
    target_compile_options(${name} PRIVATE -Wall -Wextra
      $<$<COMPILE_LANGUAGE:C>:-Wmissing-prototypes>
      $<$<COMPILE_LANGUAGE:CXX>:-Wmissing-declarations>)
  endif()
  if(UNIX)
    target_link_libraries(${name} PRIVATE m)
  endif()
  if(CRV415_MODULE_ASAN)
    if(MSVC)
      target_compile_options(${name} PRIVATE /fsanitize=address /Zi)
    else()
      target_compile_options(${name} PRIVATE -fsanitize=address -fno-omit-frame-pointer -g)
      target_link_options(${name} PRIVATE -fsanitize=address)
    endif()
  endif()
  if(UNIX AND NOT APPLE)
    target_link_options(${name} PRIVATE LINKER:--no-undefined)
  endif()
  # Lines in the fault box: MinGW's DWARF, in the version that Wine's DbgHelp reads (GCC 11
  # and later write version 5 by default). A DLL always refuses unresolved symbols.
  if(MINGW)
    target_compile_options(${name} PRIVATE -gdwarf-4)
  endif()

  add_custom_target(run_${name}
    COMMAND CRV415::crv415 --module $<TARGET_FILE:${name}>
    USES_TERMINAL
    COMMENT "Starting crv415 on ${name}")
  add_dependencies(run_${name} ${name})
  if(NOT TARGET run)
    add_custom_target(run)
    add_dependencies(run run_${name})
  endif()
endfunction()
