# Installs the desktop program like any other game: the program in games, its assets in
# share/rekeneiland/assets (where it looks from <games>/..), a menu entry, the icon theme's icons,
# a manual page and the package's documents. `cmake --install build --prefix DIR`;
# scripts/package-deb makes a Debian package of it.
include(GNUInstallDirs)

set(REKEN_INSTALL_GAMESDIR games CACHE STRING "Where the program is installed, below the prefix")
install(TARGETS rekeneiland RUNTIME DESTINATION ${REKEN_INSTALL_GAMESDIR})
install(DIRECTORY ${REKEN_ASSETS_DIR}/hd ${REKEN_ASSETS_DIR}/sd ${REKEN_ASSETS_DIR}/icons
  DESTINATION ${CMAKE_INSTALL_DATADIR}/rekeneiland/assets)
install(FILES ${REKEN_ASSETS_DIR}/LICENSE-fonts DESTINATION ${CMAKE_INSTALL_DATADIR}/rekeneiland/assets)
install(DIRECTORY ${REKEN_ASSETS_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/rekeneiland.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The copyright file and the changelog take the version and the maintainer from above.
string(REGEX REPLACE " *<.*" "" REKEN_MAINTAINER_NAME "${REKEN_MAINTAINER}")
set(docs ${CMAKE_CURRENT_BINARY_DIR}/doc)
configure_file(debian/copyright.in ${docs}/copyright @ONLY)
configure_file(debian/changelog.in ${docs}/changelog @ONLY)
install(FILES ${docs}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rekeneiland)

# Compressed as Debian wants them: gzip at its best, with no name or time inside.
add_custom_command(OUTPUT ${docs}/changelog.gz
  COMMAND gzip -9nc ${docs}/changelog > ${docs}/changelog.gz
  DEPENDS ${docs}/changelog VERBATIM)
set(package_docs ${docs}/changelog.gz)
install(FILES ${docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rekeneiland)

# The manual page is the program's own --help and --version, made when the program is built.
find_program(REKEN_HELP2MAN help2man)
if(REKEN_HELP2MAN)
  add_custom_command(OUTPUT ${docs}/rekeneiland.6.gz
    COMMAND ${REKEN_HELP2MAN} --no-info --section=6
      --name=${REKEN_SUMMARY} --output=${docs}/rekeneiland.6 $<TARGET_FILE:rekeneiland>
    COMMAND gzip -9nf ${docs}/rekeneiland.6
    DEPENDS rekeneiland VERBATIM)
  list(APPEND package_docs ${docs}/rekeneiland.6.gz)
  install(FILES ${docs}/rekeneiland.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(STATUS "No help2man: the desktop program is installed without its manual page")
endif()
add_custom_target(rekeneiland_docs ALL DEPENDS ${package_docs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rekeneiland)
set(CPACK_PACKAGE_VERSION ${REKEN_VERSION})
set(CPACK_PACKAGE_VENDOR "Rekeneiland")
set(CPACK_PACKAGE_CONTACT "${REKEN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${REKEN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${REKEN_SUMMARY}")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
  "Ninety levels of additions, subtractions, times tables and divisions, ten
fresh exercises a level, answered with three answer buttons or an on-screen
keypad (mouse, touch or keyboard), scored by speed and rated with stars.
The progress is kept in the player's data folder.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program is linked with, by package name, worked out by dpkg-shlibdeps;
# and the GL drivers that SDL loads itself when the window opens.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libegl1, libgl1, libegl-mesa0 | libegl-vendor, libglx-mesa0 | libglx-vendor, libgl1-mesa-dri")
set(CPACK_STRIP_FILES ON)
include(CPack)
