# What `cmake --install` puts under the prefix: the program, the reference
# module where the installed program looks for it, the contract header with a
# CMake package for module authors, and the desktop integration files.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Fixed rather than CMAKE_INSTALL_LIBDIR: the program finds its modules at
# ../lib/crv415 from its own folder, whatever the platform's library folder is.
set(CRV415_INSTALL_MODULEDIR lib/crv415)
# The module's program, which only the window starts (usercode/moduleprocess.cpp looks for it
# beside the program, then at ../libexec/crv415): a private executable, so not on the PATH.
# On Windows it sits beside the program, with the DLLs both use.
if(WIN32)
  set(CRV415_INSTALL_MODULEPROGRAMDIR ${CMAKE_INSTALL_BINDIR})
else()
  set(CRV415_INSTALL_MODULEPROGRAMDIR libexec/crv415)
endif()
set(CRV415_INSTALL_CMAKEDIR lib/cmake/CRV415)
set(CRV415_APPSTREAM_ID org.crv415.crv415)

# The program links only system libraries. A run path would also become part of
# the module search, since dlopen looks in the caller's run path.
set_target_properties(crv415 crv415-module crv415_reference_module PROPERTIES INSTALL_RPATH "")
set_target_properties(crv415_contract PROPERTIES EXPORT_NAME contract)

install(TARGETS crv415 EXPORT CRV415Targets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS crv415-module RUNTIME DESTINATION ${CRV415_INSTALL_MODULEPROGRAMDIR})
install(TARGETS crv415_reference_module
  LIBRARY DESTINATION ${CRV415_INSTALL_MODULEDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS crv415_contract EXPORT CRV415Targets
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/crv415/usercode.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/crv415)

# The package lives in the same layout in the build tree, so that a module can
# also be built against a build that was never installed
# (CMAKE_PREFIX_PATH=<build folder>).
set(crv415_package_dir ${CMAKE_BINARY_DIR}/${CRV415_INSTALL_CMAKEDIR})
configure_package_config_file(cmake/CRV415Config.cmake.in ${crv415_package_dir}/CRV415Config.cmake
  INSTALL_DESTINATION ${CRV415_INSTALL_CMAKEDIR})
# The contract never changes, so a module built for one version suits every later one.
write_basic_package_version_file(${crv415_package_dir}/CRV415ConfigVersion.cmake
  COMPATIBILITY AnyNewerVersion)
configure_file(cmake/CRV415ModuleFunctions.cmake ${crv415_package_dir}/CRV415ModuleFunctions.cmake
  COPYONLY)
export(EXPORT CRV415Targets NAMESPACE CRV415:: FILE ${crv415_package_dir}/CRV415Targets.cmake)
install(EXPORT CRV415Targets NAMESPACE CRV415:: DESTINATION ${CRV415_INSTALL_CMAKEDIR})
install(FILES
  ${crv415_package_dir}/CRV415Config.cmake
  ${crv415_package_dir}/CRV415ConfigVersion.cmake
  ${crv415_package_dir}/CRV415ModuleFunctions.cmake
  DESTINATION ${CRV415_INSTALL_CMAKEDIR})

# Desktop integration, the man page and the changelog: Linux's. The Windows installer makes
# its own Start menu entry and file type (cmake/windows/installer.nsi).
if(WIN32)
  install(FILES docs/module-guide.md docs/grading.md docs/check-format.md docs/session-format.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY examples/module-template DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  return()
endif()
install(FILES data/crv415.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/crv415.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/application-x-crv415-session.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
install(FILES data/${CRV415_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/crv415-session.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# The man page and the changelog are installed compressed, as Debian's policy
# asks; gzip -n leaves the time stamp out so that builds are reproducible.
find_program(CRV415_GZIP gzip)
set(crv415_man_page ${PROJECT_SOURCE_DIR}/docs/crv415.1)
set(crv415_changelog ${PROJECT_SOURCE_DIR}/data/changelog)
if(CRV415_GZIP)
  set(crv415_compressed_dir ${CMAKE_BINARY_DIR}/compressed)
  foreach(doc IN ITEMS crv415_man_page crv415_changelog)
    get_filename_component(name ${${doc}} NAME)
    add_custom_command(OUTPUT ${crv415_compressed_dir}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${crv415_compressed_dir}
      COMMAND sh -c "'${CRV415_GZIP}' -9n -c '${${doc}}' > '${crv415_compressed_dir}/${name}.gz'"
      DEPENDS ${${doc}}
      VERBATIM)
    set(${doc} ${crv415_compressed_dir}/${name}.gz)
  endforeach()
  add_custom_target(crv415_compressed_docs ALL DEPENDS ${crv415_man_page} ${crv415_changelog})
endif()
install(FILES ${crv415_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES docs/module-guide.md docs/grading.md docs/check-format.md docs/session-format.md
  data/copyright ${crv415_changelog}
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/module-template DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
