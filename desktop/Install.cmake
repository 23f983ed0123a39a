# Installs the desktop program like any other: the program in bin, its assets beside it in
# share/rekeneiland/assets (where it looks from <bin>/..), a menu entry and the icon theme's
# icons. `cmake --install build --prefix DIR`; scripts/package-deb makes a Debian package of it.
include(GNUInstallDirs)

install(TARGETS rekeneiland RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${REKEN_ASSETS_DIR}/hd ${REKEN_ASSETS_DIR}/sd ${REKEN_ASSETS_DIR}/icons
  DESTINATION ${CMAKE_INSTALL_DATADIR}/rekeneiland/assets)
install(FILES ${REKEN_ASSETS_DIR}/LICENSE-fonts DESTINATION ${CMAKE_INSTALL_DATADIR}/rekeneiland/assets)
install(DIRECTORY ${REKEN_ASSETS_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/rekeneiland.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rekeneiland)
set(CPACK_PACKAGE_VERSION ${REKEN_VERSION})
set(CPACK_PACKAGE_VENDOR "Rekeneiland")
set(CPACK_PACKAGE_CONTACT "Rekeneiland developers <rekeneiland@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arithmetic practice game for young children")
set(CPACK_PACKAGE_DESCRIPTION
  "Ninety levels of additions, subtractions, times tables and divisions, ten fresh exercises a
level, answered with three answer buttons or an on-screen keypad (mouse, touch or keyboard),
scored by speed and rated with stars. The progress is kept in the player's data folder.")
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
