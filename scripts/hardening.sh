# Sourced by the scripts that build the package's binaries: Debian's
# hardening flags (dpkg-buildflags, with every hardening feature on:
# fortified functions, stack protector, PIE, RELRO and immediate binding),
# as a Debian package build would use them, in the array `hardening` of
# CMake configure options.  The test run builds its Release build with the
# same flags, so that packaging that build compiles nothing again.
hardening_flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
hardening=(
  "-DCMAKE_CXX_FLAGS=$(hardening_flag CPPFLAGS) $(hardening_flag CXXFLAGS)"
  "-DCMAKE_EXE_LINKER_FLAGS=$(hardening_flag LDFLAGS)"
)
