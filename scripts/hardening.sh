# Sourced by the scripts that build the package's binaries: Debian's
# hardening flags (dpkg-buildflags, with every hardening feature on:
# fortified functions, stack protector, PIE, RELRO and immediate binding),
# as a Debian package build would use them, in the array `hardening` of
# CMake configure options.  The test run builds its Release build with the
# same flags, so that packaging that build compiles nothing again.  Left
# out: debugging information (-g), which the package does not ship, and the
# source path written into the flags, which would make every checkout's
# build miss the compiler cache.
hardening_flag() {
  DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath" DEB_CXXFLAGS_MAINT_STRIP=-g \
    dpkg-buildflags --get "$1"
}
hardening=(
  "-DCMAKE_CXX_FLAGS=$(hardening_flag CPPFLAGS) $(hardening_flag CXXFLAGS)"
  "-DCMAKE_EXE_LINKER_FLAGS=$(hardening_flag LDFLAGS)"
  "-DCMAKE_MODULE_LINKER_FLAGS=$(hardening_flag LDFLAGS)"  # the video module
)
