# What `cmake --install` puts where (GNUInstallDirs; DESTDIR is honoured by
# CMake itself), and the Debian package CPack makes of it.  Everything a
# desktop needs beside the programs is made here at build time from the
# programs themselves: the man pages from --help, the shell completions from
# the option tables --help is printed from, the icons drawn by korvantise
# from a sample model.
include(GNUInstallDirs)

set(KORV_APP_ID "org.korvantise.viewer" CACHE STRING "The AppStream component id (reverse DNS)")
# No address is made up: the home page, and the screenshot under it, are
# written into the package and the AppStream data only when one is given.
set(KORV_HOMEPAGE "" CACHE STRING
    "Where the project is published (https://...): the package's and AppStream's home page, with docs/screenshot.png under it")
# Build directories configured before kept the placeholder that was the
# default then.
if(KORV_HOMEPAGE STREQUAL "https://example.org/korvantise")
  set_property(CACHE KORV_HOMEPAGE PROPERTY VALUE "")
endif()
set(KORV_ICON_MODEL "${CMAKE_SOURCE_DIR}/models/house.3d" CACHE FILEPATH "The sample model the icons are drawn from")
set(KORV_DATA_OUT ${CMAKE_BINARY_DIR}/data)

install(TARGETS korvantise korvantise-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The video module, where the program looks for it: lib/korvantise beside its bin/.
install(TARGETS korv_video LIBRARY DESTINATION lib/korvantise)
# The samples, found by the installed program beside its bin/ (installed_data.h).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/models/ DESTINATION ${CMAKE_INSTALL_DATADIR}/korvantise/models
        FILES_MATCHING PATTERN "*.3d")
install(FILES ${CMAKE_SOURCE_DIR}/examples/demo.txt ${CMAKE_SOURCE_DIR}/examples/icosahedron.obj
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The guides beside it, laid out as in the source, so the README's links and
# pictures still lead somewhere.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
install(FILES ${CMAKE_SOURCE_DIR}/data/korvantise.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/korvantise-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME korvantise.xml)
install(FILES ${CMAKE_SOURCE_DIR}/data/korvantise.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
set(KORV_METAINFO_WEB "")
if(KORV_HOMEPAGE)
  string(REGEX REPLACE "/+$" "" homepage "${KORV_HOMEPAGE}")
  string(CONCAT KORV_METAINFO_WEB
    "  <url type=\"homepage\">${homepage}</url>\n"
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>A house model on the EGA adapter</caption>\n"
    "      <image>${homepage}/docs/screenshot.png</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
configure_file(${CMAKE_SOURCE_DIR}/data/korvantise.metainfo.xml ${KORV_DATA_OUT}/${KORV_APP_ID}.metainfo.xml @ONLY)
install(FILES ${KORV_DATA_OUT}/${KORV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Shell completions, from the option tables.
add_executable(completions tools/completions.cpp)
target_include_directories(completions PRIVATE src)
target_link_libraries(completions PRIVATE korv_host)
set(KORV_COMPLETIONS
  ${KORV_DATA_OUT}/completions/bash/korvantise ${KORV_DATA_OUT}/completions/bash/korvantise-convert
  ${KORV_DATA_OUT}/completions/zsh/_korvantise ${KORV_DATA_OUT}/completions/zsh/_korvantise-convert
  ${KORV_DATA_OUT}/completions/fish/korvantise.fish ${KORV_DATA_OUT}/completions/fish/korvantise-convert.fish)
add_custom_command(OUTPUT ${KORV_COMPLETIONS}
  COMMAND completions ${KORV_DATA_OUT}/completions
  DEPENDS completions
  COMMENT "Writing the bash, zsh and fish completions from the option tables" VERBATIM)
install(FILES ${KORV_DATA_OUT}/completions/bash/korvantise ${KORV_DATA_OUT}/completions/bash/korvantise-convert
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${KORV_DATA_OUT}/completions/zsh/_korvantise ${KORV_DATA_OUT}/completions/zsh/_korvantise-convert
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${KORV_DATA_OUT}/completions/fish/korvantise.fish ${KORV_DATA_OUT}/completions/fish/korvantise-convert.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# Icons: the sample at a three-quarter view, drawn by the program itself as
# a file manager's thumbnail, on a transparent background (tools/icon.cpp
# takes the black away), as the application's icon and the .3d files' icon;
# and the same lines as a scalable icon.
add_executable(icon tools/icon.cpp)
target_include_directories(icon PRIVATE src)
target_link_libraries(icon PRIVATE korv_host)
set(KORV_ICONS)
foreach(size 16 22 24 32 48 64 128 256)
  set(icon ${KORV_DATA_OUT}/icons/${size}/korvantise.png)
  set(drawn ${KORV_DATA_OUT}/icons/${size}/drawn.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORV_DATA_OUT}/icons/${size}
    COMMAND korvantise --thumbnail=${size} ${KORV_ICON_MODEL} ${drawn}
    COMMAND icon png ${drawn} ${icon}
    DEPENDS korvantise icon ${KORV_ICON_MODEL}
    BYPRODUCTS ${drawn}
    COMMENT "Drawing the ${size} x ${size} icon" VERBATIM)
  list(APPEND KORV_ICONS ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/mimetypes
          RENAME model-x-korvantise-3d.png)
endforeach()
set(icon ${KORV_DATA_OUT}/icons/scalable/korvantise.svg)
add_custom_command(OUTPUT ${icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORV_DATA_OUT}/icons/scalable
  COMMAND icon svg ${KORV_ICON_MODEL} ${icon}
  DEPENDS icon ${KORV_ICON_MODEL}
  COMMENT "Drawing the scalable icon" VERBATIM)
list(APPEND KORV_ICONS ${icon})
install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes
        RENAME model-x-korvantise-3d.svg)

# Man pages: the programs' from --help by help2man, with what --help does
# not print (exit statuses, files, environment, examples for an installed
# user) from an include file each; the model format's is written by hand.
# A viewer-only build, as scripts/run.sh makes, goes without help2man.
find_program(KORV_HELP2MAN help2man)
set(KORV_MAN_PAGES)
set(KORV_MAN_SOURCE ${CMAKE_SOURCE_DIR}/data/man)
if(KORV_HELP2MAN)
  foreach(program korvantise korvantise-convert)
    # help2man reads --help through help-headings.awk, under the program's
    # own name.
    set(help ${KORV_DATA_OUT}/man/help/${program})
    # (file(GENERATE)'s FILE_PERMISSIONS crashes CMake 3.25: chmod below.)
    file(GENERATE OUTPUT ${help} CONTENT "#!/bin/sh\n'$<TARGET_FILE:${program}>' \"$@\" | awk -f '${KORV_MAN_SOURCE}/help-headings.awk'\n")
    set(page ${KORV_DATA_OUT}/man/${program}.1)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KORV_DATA_OUT}/man
      COMMAND chmod +x ${help}
      COMMAND ${KORV_HELP2MAN} --no-info --section=1 --include=${KORV_MAN_SOURCE}/${program}.h2m
              --output=${page} ${help}
      COMMAND gzip -9nkf ${page}
      DEPENDS ${program} ${KORV_MAN_SOURCE}/${program}.h2m ${KORV_MAN_SOURCE}/help-headings.awk
      BYPRODUCTS ${page}.gz
      COMMENT "Writing the man page of ${program} from its --help" VERBATIM)
    list(APPEND KORV_MAN_PAGES ${page})
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
else()
  message(STATUS "help2man not found: no korvantise(1) and korvantise-convert(1) (scripts/install-deps.sh --all installs it)")
endif()
set(page ${KORV_DATA_OUT}/man/korvantise.3d.5)
add_custom_command(OUTPUT ${page}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORV_DATA_OUT}/man
  COMMAND ${CMAKE_COMMAND} -E copy ${KORV_MAN_SOURCE}/korvantise.3d.5 ${page}
  COMMAND gzip -9nf ${page}
  DEPENDS ${KORV_MAN_SOURCE}/korvantise.3d.5
  COMMENT "Compressing the man page of the model format" VERBATIM)
list(APPEND KORV_MAN_PAGES ${page}.gz)
install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)

add_custom_target(korv_desktop_data ALL DEPENDS ${KORV_COMPLETIONS} ${KORV_ICONS} ${KORV_MAN_PAGES})
