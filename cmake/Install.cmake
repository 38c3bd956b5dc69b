# cmake --install lays out <prefix>/lib/tavrick/ (program, library, data) and a launcher in
# <prefix>/bin. The desktop files, icons and the Debian package: cmake/Package.cmake.
set(TAVRICK_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/tavrick)
# libLumet is private to the program: its run-time name only, no development link.
install(TARGETS Tavrick Lumet
  RUNTIME DESTINATION ${TAVRICK_INSTALL_DIR}
  LIBRARY DESTINATION ${TAVRICK_INSTALL_DIR} NAMELINK_SKIP)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${TAVRICK_INSTALL_DIR}
  PATTERN "udev" EXCLUDE PATTERN "desktop" EXCLUDE)
# Under /usr (the package, or a system install) the fonts are the system's own
# (fonts-open-sans, which the package depends on), reached by relative links; any other prefix
# gets copies, since nothing says where the system keeps them then.
file(RELATIVE_PATH TAVRICK_FONT_LINK_DIR /usr/${TAVRICK_INSTALL_DIR}/font ${TAVRICK_FONT_DIR})
install(CODE "
  set(font_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TAVRICK_INSTALL_DIR}/font\")
  file(MAKE_DIRECTORY \"\${font_dir}\")
  file(GLOB fonts \"${TAVRICK_BIN_DIR}/font/*.ttf\")
  foreach(f \${fonts})
    get_filename_component(name \"\${f}\" NAME)
    file(REMOVE \"\${font_dir}/\${name}\")
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\" AND EXISTS \"${TAVRICK_FONT_DIR}/\${name}\")
      file(CREATE_LINK \"${TAVRICK_FONT_LINK_DIR}/\${name}\" \"\${font_dir}/\${name}\" SYMBOLIC)
    else()
      file(COPY \"\${f}\" DESTINATION \"\${font_dir}\")
    endif()
  endforeach()
")
# The skin's images are rendered at build time next to the program.
install(DIRECTORY ${TAVRICK_BIN_DIR}/skins DESTINATION ${TAVRICK_INSTALL_DIR} OPTIONAL)
install(CODE "
  file(MAKE_DIRECTORY \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
  file(CREATE_LINK ../${TAVRICK_INSTALL_DIR}/Tavrick
       \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tavrick SYMBOLIC)
")
