# Debian's hardening flags for the optimised builds, the Release build that the
# package comes from among them: stack protector, fortified libc calls,
# read-only relocations bound at start-up, and position-independent
# executables. Debug builds leave them out because fortify needs optimisation
# (glibc warns without it, and warnings are errors there); the sanitizer build
# brings checks of its own.
# A Windows build takes what MinGW-w64's linker sets by default (ASLR with high entropy, DEP);
# the ELF options and glibc's fortify do not apply there.
if(NOT CRV415_SANITIZE AND NOT WIN32)
  set(crv415_optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  set(crv415_executable $<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>)
  # The -U first, because some compilers define _FORTIFY_SOURCE themselves and
  # a second definition would be a warning.
  add_compile_options(
    "$<${crv415_optimised}:-fstack-protector-strong;-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    "$<$<AND:${crv415_optimised},${crv415_executable}>:-fPIE>")
  add_link_options(
    "$<${crv415_optimised}:-Wl,-z,relro,-z,now>"
    "$<$<AND:${crv415_optimised},${crv415_executable}>:-pie>")
endif()
