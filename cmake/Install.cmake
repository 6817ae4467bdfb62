# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules and the Debian package: launcher, program, Readme, icons, desktop entry, metainfo,
# man page, licence and news.
#
# Installed layout, by GNUInstallDirs folders (a packager may choose each with -DCMAKE_INSTALL_...;
# the prefix is /usr in the package, /usr/local by default):
#   BINDIR/vantorel                  the launcher (tools/launch.sh), run by the desktop entry;
#                                    BINDIR is games by default, as Debian's games policy has it
#   LIBEXECDIR/vantorel/vantorel     the program itself, with OpenAL Soft's alsoft.conf beside it
#   DATADIR/vantorel/Readme.txt      linked from each player's game folder, with Readme.en.txt
#                                    (a packager may choose share/games, as Debian's games policy has it)
#   DATAROOTDIR/applications/vantorel.desktop, DATAROOTDIR/metainfo/<id>.metainfo.xml
#   DATAROOTDIR/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/vantorel.png
#                                    where desktops look for them, whatever DATADIR is
#   MANDIR/man6/vantorel.6.gz        the man page (packaging/vantorel.6)
#   DOCDIR/copyright, NEWS, changelog.gz
# The installed launcher finds the program and the Readme from its own folder: the install step
# writes their places, relative to BINDIR, into it.

# CMakeLists.txt gives CMAKE_INSTALL_BINDIR its default (games); GNUInstallDirs the rest.
include(GNUInstallDirs)
# The documentation folder is named after the package, not the CMake project.
if(CMAKE_INSTALL_DOCDIR STREQUAL "${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME}")
  set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/vantorel)
endif()
set(VANTOREL_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/vantorel)
set(VANTOREL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/vantorel)

set(VANTOREL_APP_ID example.vantorel.Vantorel)
set(VANTOREL_ASSET_DIR ${CMAKE_SOURCE_DIR}/src/assets)
set(VANTOREL_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(VANTOREL_GENERATED_DIR ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${VANTOREL_GENERATED_DIR})

# The folders as chosen, for the install test (tests/packaging/installed_test.sh).
file(CONFIGURE OUTPUT ${VANTOREL_GENERATED_DIR}/install-layout.sh CONTENT [[
bindir='@CMAKE_INSTALL_BINDIR@'
programdir='@VANTOREL_PROGRAM_DIR@'
datadir='@CMAKE_INSTALL_DATADIR@'
datarootdir='@CMAKE_INSTALL_DATAROOTDIR@'
mandir='@CMAKE_INSTALL_MANDIR@'
docdir='@CMAKE_INSTALL_DOCDIR@'
]] @ONLY)

install(TARGETS vantorel RUNTIME DESTINATION ${VANTOREL_PROGRAM_DIR})
# OpenAL Soft reads alsoft.conf from the folder of the program's real file: the short mixing
# period goes with it.
install(FILES ${CMAKE_SOURCE_DIR}/src/sound/alsoft.conf DESTINATION ${VANTOREL_PROGRAM_DIR})
# Each translated Readme (Readme.en.txt, ...) beside the Japanese one; the launcher links them
# from the Japanese one's folder.
file(GLOB VANTOREL_TRANSLATED_READMES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/Readme.*.txt)
install(FILES ${CMAKE_SOURCE_DIR}/data/Readme.txt ${VANTOREL_TRANSLATED_READMES} DESTINATION ${VANTOREL_DATA_DIR})

# The launcher with the places of the program and the Readme, relative to its own folder.
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE vantorel_bin)
cmake_path(ABSOLUTE_PATH VANTOREL_PROGRAM_DIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE vantorel_program)
cmake_path(ABSOLUTE_PATH VANTOREL_DATA_DIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} OUTPUT_VARIABLE vantorel_data)
file(RELATIVE_PATH vantorel_program_from_bin ${vantorel_bin} ${vantorel_program}/vantorel)
file(RELATIVE_PATH vantorel_readme_from_bin ${vantorel_bin} ${vantorel_data}/Readme.txt)
file(READ ${CMAKE_SOURCE_DIR}/tools/launch.sh vantorel_launcher)
foreach(line program_from_here=../lib/vantorel/vantorel readme_from_here=../share/vantorel/Readme.txt)
  string(FIND "${vantorel_launcher}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "tools/launch.sh has no line ${line} for the install step to set")
  endif()
endforeach()
string(REPLACE "\nprogram_from_here=../lib/vantorel/vantorel\n" "\nprogram_from_here=${vantorel_program_from_bin}\n"
  vantorel_launcher "${vantorel_launcher}")
string(REPLACE "\nreadme_from_here=../share/vantorel/Readme.txt\n" "\nreadme_from_here=${vantorel_readme_from_bin}\n"
  vantorel_launcher "${vantorel_launcher}")
file(CONFIGURE OUTPUT ${VANTOREL_GENERATED_DIR}/launcher/vantorel CONTENT "${vantorel_launcher}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/launch.sh)
install(PROGRAMS ${VANTOREL_GENERATED_DIR}/launcher/vantorel DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${VANTOREL_PACKAGING_DIR}/vantorel.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
# The metainfo carries the version of project(VERSION) and the release date.
configure_file(${VANTOREL_PACKAGING_DIR}/${VANTOREL_APP_ID}.metainfo.xml.in
  ${VANTOREL_GENERATED_DIR}/${VANTOREL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${VANTOREL_GENERATED_DIR}/${VANTOREL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# The release date as a changelog writes it (RFC 2822, with its day of the week).
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" vantorel_date "${VANTOREL_RELEASE_DATE}")
if(NOT vantorel_date)
  message(FATAL_ERROR "VANTOREL_RELEASE_DATE is not YYYY-MM-DD: ${VANTOREL_RELEASE_DATE}")
endif()
math(EXPR vantorel_year "${CMAKE_MATCH_1}")
math(EXPR vantorel_month "${CMAKE_MATCH_2}")  # leading zeros would read as octal elsewhere
math(EXPR vantorel_day "${CMAKE_MATCH_3}")
set(vantorel_year_for_weekday ${vantorel_year})
if(vantorel_month LESS 3)
  math(EXPR vantorel_year_for_weekday "${vantorel_year} - 1")
endif()
set(vantorel_month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR vantorel_month_index "${vantorel_month} - 1")
list(GET vantorel_month_offsets ${vantorel_month_index} vantorel_offset)
math(EXPR vantorel_weekday "(${vantorel_year_for_weekday} + ${vantorel_year_for_weekday} / 4 - ${vantorel_year_for_weekday} / 100 + ${vantorel_year_for_weekday} / 400 + ${vantorel_offset} + ${vantorel_day}) % 7")
set(vantorel_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(vantorel_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET vantorel_weekdays ${vantorel_weekday} vantorel_weekday_name)
list(GET vantorel_months ${vantorel_month_index} vantorel_month_name)
set(VANTOREL_RELEASE_DATE_RFC2822
  "${vantorel_weekday_name}, ${CMAKE_MATCH_3} ${vantorel_month_name} ${vantorel_year} 00:00:00 +0000")
configure_file(${VANTOREL_PACKAGING_DIR}/changelog.in ${VANTOREL_GENERATED_DIR}/changelog @ONLY)

# Compressed as Debian ships them: gzip -9n (no name, no time stamp: the same bytes every build).
find_program(VANTOREL_GZIP gzip REQUIRED)
set(vantorel_compressed)
foreach(pair "${VANTOREL_PACKAGING_DIR}/vantorel.6;vantorel.6.gz" "${VANTOREL_GENERATED_DIR}/changelog;changelog.gz")
  list(GET pair 0 plain)
  list(GET pair 1 packed)
  add_custom_command(OUTPUT ${VANTOREL_GENERATED_DIR}/${packed}
    COMMAND ${VANTOREL_GZIP} -9n -c ${plain} > ${VANTOREL_GENERATED_DIR}/${packed}
    DEPENDS ${plain} VERBATIM)
  list(APPEND vantorel_compressed ${VANTOREL_GENERATED_DIR}/${packed})
endforeach()
add_custom_target(vantorel-compressed-docs ALL DEPENDS ${vantorel_compressed})
install(FILES ${VANTOREL_GENERATED_DIR}/vantorel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${VANTOREL_GENERATED_DIR}/changelog.gz ${CMAKE_SOURCE_DIR}/NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${VANTOREL_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The theme icons: the 32 x 32 program icon, taken out of the stored .ico at build time, and the
# renderings of the same design at the other sizes, which the picture generator writes beside it.
add_executable(vantorel-iconpng ${VANTOREL_PACKAGING_DIR}/iconpng.cpp)
target_link_libraries(vantorel-iconpng PRIVATE Qt6::Gui)
vantorel_warnings(vantorel-iconpng)

if(EXISTS ${VANTOREL_ASSET_DIR}/vantorel.ico)
  set(VANTOREL_ICON_32 ${VANTOREL_GENERATED_DIR}/vantorel-32.png)
  add_custom_command(OUTPUT ${VANTOREL_ICON_32}
    COMMAND vantorel-iconpng ${VANTOREL_ASSET_DIR}/vantorel.ico 32 ${VANTOREL_ICON_32}
    DEPENDS vantorel-iconpng ${VANTOREL_ASSET_DIR}/vantorel.ico
    COMMENT "Writing the 32 x 32 theme icon")
  add_custom_target(vantorel-icons ALL DEPENDS ${VANTOREL_ICON_32})
  install(FILES ${VANTOREL_ICON_32} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/32x32/apps RENAME vantorel.png)
else()
  message(WARNING "No ${VANTOREL_ASSET_DIR}/vantorel.ico: the 32 x 32 theme icon is left out")
endif()
# The other sizes a desktop asks for (16 to 256), rendered from the same design by the picture
# generator and stored beside the .ico.
foreach(size 16 24 48 64 128 256)
  if(EXISTS ${VANTOREL_ASSET_DIR}/vantorel-${size}.png)
    install(FILES ${VANTOREL_ASSET_DIR}/vantorel-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps RENAME vantorel.png)
  else()
    message(WARNING "No ${VANTOREL_ASSET_DIR}/vantorel-${size}.png: the ${size} x ${size} theme icon is left out")
  endif()
endforeach()

# Debian package: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vantorel developers")
set(CPACK_PACKAGE_CONTACT "Vantorel developers <maintainers@vantorel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch-typing arcade game in Japanese and English")
# The long description under the summary line; CPack indents each line for the control file.
set(CPACK_PACKAGE_DESCRIPTION "Vantorel is a small touch-typing game with a Japanese interface and an
English translation, chosen from the desktop's language. Nine different
letters stand in nine columns: in the typing game every letter typed drops
out and a new one takes its column; in the hitting game a dropped letter
scores only when it meets the ball sweeping below. Each game lasts sixty
seconds and keeps its best count. A third game, the practice, brings back
more often the letters that the history of games shows slow you down.")
# /usr for the .deb only: cpack's source package (CPackSourceConfig.cmake) would otherwise put
# the tree under vantorel-VERSION/usr/.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackPerGenerator.cmake)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Qt 6 Widgets (with its X11 platform plugin in libqt6gui6), Qt SQL, Qt Charts and OpenAL come
# from the program's own libraries (dpkg-shlibdeps); besides them the Japanese captions need a
# font that has them, and the history of games ("History.sqlite") the SQLite driver of Qt SQL,
# a plugin loaded while the program runs, which no library names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, libqt6sql6-sqlite")
# Qt's Wayland platform plugin, for QT_QPA_PLATFORM=wayland (without it the game runs through
# Xwayland on a Wayland desktop, as it does by default anyway); RealtimeKit, which lets a player
# who is not root have the sound threads made real-time.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, rtkit")
# The release is tools/dist (the tracked files only). cpack's source package, for whoever asks
# for it, is the source tree less what a build, a run or git leave in it.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME vantorel-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/play/" "/__pycache__/" "\\.pyc$" "/\\.cache/" "~$")
include(CPack)
