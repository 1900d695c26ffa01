# Read by cpack before it builds a package (CPACK_PROJECT_CONFIG_FILE, after
# file(GENERATE) has put in the binaries' paths): the Debian package's
# dependencies, taken from the binaries by dpkg-shlibdeps.
#
# CPack's own dpkg-shlibdeps step is not used because whenever it finds a
# shared object under /usr/lib it adds postinst and postrm scripts that run
# ldconfig. The one shared object here is the reference module in
# /usr/lib/crv415, a plug-in that no library search ever reaches, so the
# package needs no maintainer scripts at all.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(CRV415_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT CRV415_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "The Debian package needs dpkg-shlibdeps (package dpkg-dev) for its dependencies")
  endif()
  # dpkg-shlibdeps insists on a debian/control in its working folder.
  set(crv415_shlibdeps_dir "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps")
  file(MAKE_DIRECTORY "${crv415_shlibdeps_dir}/debian")
  file(WRITE "${crv415_shlibdeps_dir}/debian/control" "")
  execute_process(
    COMMAND "${CRV415_DPKG_SHLIBDEPS}" --ignore-missing-info -O
      "$<TARGET_FILE:crv415>" "$<TARGET_FILE:crv415-module>"
      "$<TARGET_FILE:crv415_reference_module>"
    WORKING_DIRECTORY "${crv415_shlibdeps_dir}"
    RESULT_VARIABLE crv415_shlibdeps_result
    OUTPUT_VARIABLE crv415_shlibdeps_output
    ERROR_VARIABLE crv415_shlibdeps_error)
  if(NOT crv415_shlibdeps_result EQUAL 0 OR
     NOT crv415_shlibdeps_output MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps failed: ${crv415_shlibdeps_error}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
