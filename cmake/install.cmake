# Installing: cmake --install BUILD --prefix P puts the game where a desktop finds it, and
# cpack -G DEB (in BUILD) makes a Debian package of the same tree.
include(GNUInstallDirs)

set(PLAYDESK_APP_ID "com.tarvelo.playdesk")
set(PLAYDESK_HOMEPAGE "https://playdesk.example" CACHE STRING "Home page named in the AppStream file")
set(PLAYDESK_SCREENSHOT_URL "${PLAYDESK_HOMEPAGE}/screenshots" CACHE STRING
    "Where the screenshots of packaging/screenshots are published (AppStream wants web addresses)")

install(TARGETS playdesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Debug information stays in the build; the installed program is stripped of it.
find_program(PLAYDESK_STRIP NAMES ${CMAKE_STRIP} strip)
if(PLAYDESK_STRIP)
  install(CODE "execute_process(COMMAND \"${PLAYDESK_STRIP}\" --strip-debug
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/playdesk\")")
endif()

# The built resources; the program looks for them at ../share/playdesk beside its folder.
install(DIRECTORY ${CONTENT_OUT_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/playdesk
  PATTERN ".content-stamps.json" EXCLUDE
  PATTERN "*.part" EXCLUDE)

# Desktop entry, icons at the usual sizes plus scalable, AppStream metainfo.
install(FILES packaging/${PLAYDESK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(packaging/${PLAYDESK_APP_ID}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/packaging/${PLAYDESK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${PLAYDESK_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES content/art/app-icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${PLAYDESK_APP_ID}.svg)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(_icons)
foreach(size 16 24 32 48 64 128 256 512)
  set(_png ${CMAKE_BINARY_DIR}/packaging/icons/${size}/${PLAYDESK_APP_ID}.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/icons/${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${_png} ${CMAKE_SOURCE_DIR}/content/art/app-icon.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/content/art/app-icon.svg VERBATIM)
  list(APPEND _icons ${_png})
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(app_icons ALL DEPENDS ${_icons})

# Sources and licences of the content.
install(FILES NOTICE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CONTENT_OUT_DIR}/Licenses/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/licenses)
install(DIRECTORY packaging/screenshots/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/screenshots)

# Debian package: dependencies computed from the libraries the program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME playdesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "playdesk maintainers <playdesk@playdesk.example>" CACHE STRING "Package maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pretend computer for small children, in English, Spanish and Portuguese")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pretend computer for small children
 Letters, words, sentences, numbers, colours, the clock, tracing, painting
 and touch games on a drawn computer, every instruction spoken in English,
 Spanish and Portuguese.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
