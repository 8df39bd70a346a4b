# Installation and packages. Both programs go to bin/, the demo set (definitions, style
# sheets, data) to share/quelmar/demo/; an installed program whose bin/ folder holds no
# files.cfg reads the demo's definitions from there (core/app/program_folder.cpp), and writes
# its own files to the user's state folder when that folder cannot be written.
#   cmake --install build --prefix DIR
#   cpack --config build/CPackConfig.cmake    (a .deb on Linux, a .zip for Windows)
include(GNUInstallDirs)

install(TARGETS quelmar-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET quelmar-viewer)
  install(TARGETS quelmar-viewer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(QUELMAR_DEMO_DESTINATION ${CMAKE_INSTALL_DATADIR}/quelmar/demo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/demo/program/ DESTINATION ${QUELMAR_DEMO_DESTINATION}/program
        FILES_MATCHING PATTERN "*.cfg" PATTERN "*.css")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/demo/data/ DESTINATION ${QUELMAR_DEMO_DESTINATION}/data
        FILES_MATCHING PATTERN "*.dat")

if(NOT WIN32)
  # The installed demo finds its data without asking; the path is the one the files land
  # at, known only when installing (CPack installs under /usr).
  install(CODE "
    set(quelmar_demo \"\${CMAKE_INSTALL_PREFIX}/${QUELMAR_DEMO_DESTINATION}\")
    file(WRITE \"\$ENV{DESTDIR}\${quelmar_demo}/program/datapath.txt\" \"\${quelmar_demo}/data\\r\\n\")
  ")
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/quelmar-viewer.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/quelmar-viewer.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(CPACK_PACKAGE_NAME quelmar)
set(CPACK_PACKAGE_VENDOR "Quelmar File Viewer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "View and edit the plain-text data files of the game Quelmar")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quelmar File Viewer developers <quelmar@localhost>")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_STRIP_FILES ON)
endif()
include(CPack)
