# The Debian package (scripts/package.sh): CPack's DEB generator over what
# install.cmake installs, with the dependencies worked out by
# dpkg-shlibdeps, stripped programs, and the copyright and changelog files
# a Debian package carries, so that lintian finds no errors.
# A .deb must name its maintainer, with an address by Debian's policy.  The
# one given, else the builder's own as Debian's tools take it (DEBFULLNAME,
# DEBEMAIL), else the project's name alone: no address is made up.  Lintian
# calls a maintainer without an address an error, so such a package (a local
# build) carries overrides for that, and for the changelog's trailer that
# names the same maintainer.
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(korv_builder "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  string(STRIP "${korv_builder}" korv_builder)
else()
  set(korv_builder "korvantise developers")
endif()
set(KORV_MAINTAINER "${korv_builder}" CACHE STRING
    "The Debian package's maintainer, as Name <address>")
# Build directories configured before kept the placeholder that was the
# default then.
if(KORV_MAINTAINER MATCHES "\\.example>$")
  set_property(CACHE KORV_MAINTAINER PROPERTY VALUE "${korv_builder}")
endif()
set(korv_overrides "")
if(NOT KORV_MAINTAINER MATCHES "<[^<>@ ]+@[^<> ]+>$")
  list(APPEND korv_overrides
    "# Built without a maintainer's address (see docs/user/install-and-package.md, For packagers).\n"
    "korvantise: malformed-contact Maintainer *\n"
    "korvantise: syntax-error-in-debian-changelog *\n")
endif()
if(korv_overrides)
  string(CONCAT korv_overrides ${korv_overrides})
  file(CONFIGURE OUTPUT ${KORV_DATA_OUT}/lintian-overrides CONTENT "${korv_overrides}")
  install(FILES ${KORV_DATA_OUT}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME korvantise)
endif()
string(TIMESTAMP KORV_CHANGELOG_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)

configure_file(${CMAKE_SOURCE_DIR}/data/changelog.in ${KORV_DATA_OUT}/changelog @ONLY)
add_custom_command(OUTPUT ${KORV_DATA_OUT}/changelog.gz
  COMMAND gzip -9nkf ${KORV_DATA_OUT}/changelog
  DEPENDS ${KORV_DATA_OUT}/changelog
  COMMENT "Compressing the changelog" VERBATIM)
add_custom_target(korv_changelog ALL DEPENDS ${KORV_DATA_OUT}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright ${KORV_DATA_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvantise)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KORV_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wireframe model viewer on an emulated MS-DOS PC")
# CPack puts the summary on the first line itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"korvantise shows 3D models as coloured wireframes the way a DOS viewer of
the late 1980s did, on EGA/VGA, CGA or Hercules, turned with the mouse. It
opens its own .3d model files and the mesh files Assimp reads (OBJ, STL,
PLY, OFF, glTF, 3DS, COLLADA, FBX and more), renders stills, turntable GIFs and videos
without a window, and draws thumbnails of model files for file managers.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(KORV_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KORV_HOMEPAGE})
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
