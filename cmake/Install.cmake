# cmake --install lays out <prefix>/lib/tavrick/ (program, library, data) and a launcher in
# <prefix>/bin. The desktop files, icons and the Debian package: cmake/Package.cmake.
set(TAVRICK_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/tavrick)
# libLumet is private to the program: its run-time name only, no development link.
install(TARGETS Tavrick Lumet
  RUNTIME DESTINATION ${TAVRICK_INSTALL_DIR}
  LIBRARY DESTINATION ${TAVRICK_INSTALL_DIR} NAMELINK_SKIP)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${TAVRICK_INSTALL_DIR}
  PATTERN "udev" EXCLUDE PATTERN "desktop" EXCLUDE)
install(DIRECTORY ${TAVRICK_BIN_DIR}/font DESTINATION ${TAVRICK_INSTALL_DIR} OPTIONAL)
# The skin's images are rendered at build time next to the program.
install(DIRECTORY ${TAVRICK_BIN_DIR}/skins DESTINATION ${TAVRICK_INSTALL_DIR} OPTIONAL)
install(CODE "
  file(MAKE_DIRECTORY \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
  file(CREATE_LINK ../${TAVRICK_INSTALL_DIR}/Tavrick
       \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tavrick SYMBOLIC)
")
