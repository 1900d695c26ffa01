# `cpack -G DEB` builds the Debian package crv415 from what `cmake --install`
# puts under /usr. Its dependencies come from the binaries (dpkg-shlibdeps, run
# by debiandepends.cmake); the toolkit's X11 and offscreen platform plugins
# come with its GUI library. The package has no maintainer scripts: the
# triggers of shared-mime-info, desktop-file-utils and man-db pick up its MIME
# type, desktop entry and man page.
set(CRV415_PACKAGE_MAINTAINER "CRV415 developers <crv415@example.org>"
  CACHE STRING "Maintainer named in the Debian package (\"Name <address>\")")

set(CPACK_PACKAGE_NAME crv415)
set(CPACK_PACKAGE_VENDOR "CRV415 developers")
set(CPACK_PACKAGE_CONTACT "${CRV415_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive host for user-written curve-drawing modules")
set(CPACK_PACKAGE_DESCRIPTION
  "CRV415 is a program for learning and teaching curve algorithms. You place, drag
and delete control points with the mouse, and a module that you write and build
yourself draws curves through them: interpolation forms, Bezier forms,
subdivision, splines and B-splines.

The package holds the program, a reference module that draws all six kinds of
curve, the C header and CMake package for building your own modules, and a
guide to writing them.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CRV415_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What building a module with the shipped CMake package takes: CMake, a C (or
# C++) compiler with the C library's headers, and a build tool. Modules do not
# use the toolkit. bubblewrap keeps a student's module in a sandbox during render, check and
# grade, and in the window with --sandbox.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "cmake, gcc | c-compiler, libc6-dev | libc-dev, make | ninja-build, bubblewrap")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/CRV415DebianDepends.cmake
  INPUT ${PROJECT_SOURCE_DIR}/cmake/debiandepends.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CRV415DebianDepends.cmake)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
