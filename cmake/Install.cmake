# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules and the Debian package: launcher, program, Readme, icons, desktop entry, metainfo.
#
# Installed layout (prefix /usr in the package, /usr/local by default):
#   bin/vantorel                         the launcher (tools/launch.sh), run by the desktop entry
#   lib/vantorel/vantorel                the program itself
#   share/vantorel/Readme.txt            linked from each player's game folder
#   share/applications/vantorel.desktop
#   share/metainfo/<id>.metainfo.xml
#   share/icons/hicolor/{32x32,256x256}/apps/vantorel.png
# The launcher finds the program and the Readme relative to its own place, so these three
# folders are fixed names rather than GNUInstallDirs variables.

set(VANTOREL_APP_ID example.vantorel.Vantorel)
set(VANTOREL_ASSET_DIR ${CMAKE_SOURCE_DIR}/src/assets)
set(VANTOREL_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS vantorel RUNTIME DESTINATION lib/vantorel)
# OpenAL Soft reads alsoft.conf from the folder of the program's real file: the short mixing
# period goes with it.
install(FILES ${CMAKE_SOURCE_DIR}/src/sound/alsoft.conf DESTINATION lib/vantorel)
# The fontconfig settings limited to the game's fonts go beside the program the same way.
if(EXISTS ${CMAKE_BINARY_DIR}/fonts.conf)
  install(FILES ${CMAKE_BINARY_DIR}/fonts.conf DESTINATION lib/vantorel)
endif()
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/launch.sh DESTINATION bin RENAME vantorel)
install(FILES ${CMAKE_SOURCE_DIR}/data/Readme.txt DESTINATION share/vantorel)
install(FILES ${VANTOREL_PACKAGING_DIR}/vantorel.desktop DESTINATION share/applications)
# The metainfo carries the version of project(VERSION).
configure_file(${VANTOREL_PACKAGING_DIR}/${VANTOREL_APP_ID}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/packaging/${VANTOREL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${VANTOREL_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The theme icons: the 32 x 32 program icon, taken out of the stored .ico at build time, and the
# 256 x 256 rendering of the same design that the picture generator writes beside it.
add_executable(vantorel-iconpng ${VANTOREL_PACKAGING_DIR}/iconpng.cpp)
target_link_libraries(vantorel-iconpng PRIVATE Qt6::Gui)
vantorel_warnings(vantorel-iconpng)

if(EXISTS ${VANTOREL_ASSET_DIR}/vantorel.ico)
  set(VANTOREL_ICON_32 ${CMAKE_BINARY_DIR}/packaging/vantorel-32.png)
  add_custom_command(OUTPUT ${VANTOREL_ICON_32}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND vantorel-iconpng ${VANTOREL_ASSET_DIR}/vantorel.ico 32 ${VANTOREL_ICON_32}
    DEPENDS vantorel-iconpng ${VANTOREL_ASSET_DIR}/vantorel.ico
    COMMENT "Writing the 32 x 32 theme icon")
  add_custom_target(vantorel-icons ALL DEPENDS ${VANTOREL_ICON_32})
  install(FILES ${VANTOREL_ICON_32} DESTINATION share/icons/hicolor/32x32/apps RENAME vantorel.png)
else()
  message(WARNING "No ${VANTOREL_ASSET_DIR}/vantorel.ico: the 32 x 32 theme icon is left out")
endif()
if(EXISTS ${VANTOREL_ASSET_DIR}/vantorel-256.png)
  install(FILES ${VANTOREL_ASSET_DIR}/vantorel-256.png
    DESTINATION share/icons/hicolor/256x256/apps RENAME vantorel.png)
else()
  message(WARNING "No ${VANTOREL_ASSET_DIR}/vantorel-256.png: the 256 x 256 theme icon is left out")
endif()

# Debian package: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vantorel developers")
set(CPACK_PACKAGE_CONTACT "Vantorel developers <maintainers@vantorel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese touch-typing arcade game")
# The long description under the summary line; CPack indents each line for the control file.
set(CPACK_PACKAGE_DESCRIPTION "Vantorel is a small touch-typing game with a Japanese interface. Nine
different letters stand in nine columns: in the typing game every letter
typed drops out and a new one takes its column; in the hitting game a
dropped letter scores only when it meets the ball sweeping below. Each game
lasts sixty seconds and keeps its best count.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Qt 6 Widgets (with its X11 platform plugin in libqt6gui6), Qt SQL, Qt Charts, OpenAL and libxcb come
# from the program's own libraries; the Japanese captions need a font that has them, and the
# history of games ("History.sqlite") the SQLite driver of Qt SQL, a plugin loaded at run time.
# Qt Charts is named as well, so the package says what the results window needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, libqt6sql6-sqlite, libqt6charts6")
include(CPack)
