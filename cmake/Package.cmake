# Desktop integration installed with the program (the desktop entry, AppStream metadata and
# hicolor icons, the PNG sizes rendered from our SVG at build time), the note that tells
# where the udev rule went, and the Debian package (`make deb`: CPack's DEB generator).
set(TAVRICK_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(TAVRICK_ICON_SVG ${TAVRICK_PACKAGING_DIR}/tavrick.svg)

set(icon_pngs)
foreach(size 48 128 256)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/tavrick.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${TAVRICK_ICON_SVG}
    DEPENDS ${TAVRICK_ICON_SVG}
    COMMENT "Rendering the ${size}x${size} program icon"
    VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Debian wants the changelog compressed, and reproducibly (no name, no time in the header).
set(TAVRICK_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${TAVRICK_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "${GZIP_PROGRAM} -9nc '${TAVRICK_PACKAGING_DIR}/deb/changelog' > '${TAVRICK_CHANGELOG_GZ}'"
  DEPENDS ${TAVRICK_PACKAGING_DIR}/deb/changelog
  VERBATIM)
# Manual pages made from the programs' own --help.
set(man_pages)
foreach(spec "Tavrick|tavrick|configures gaming mice" "tavrick-hid|tavrick-hid|shows the HID interfaces Tavrick sees and talks to the mice")
  string(REPLACE "|" ";" spec "${spec}")
  list(GET spec 0 target)
  list(GET spec 1 name)
  list(GET spec 2 summary)
  set(page ${CMAKE_BINARY_DIR}/packaging/man/${name}.1.gz)
  add_custom_command(OUTPUT ${page}
    # A sanitizer build's leak report at exit would fail the step; --help is not what it checks.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${name} "-DSUMMARY=${summary}"
            -DVERSION=${PROJECT_VERSION} -DGZIP=${GZIP_PROGRAM} -DOUT=${page}
            -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${target} ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Writing the manual page of ${name}"
    VERBATIM)
  list(APPEND man_pages ${page})
endforeach()
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

add_custom_target(tavrick_desktop_files ALL DEPENDS ${icon_pngs} ${TAVRICK_CHANGELOG_GZ} ${man_pages})

install(FILES ${TAVRICK_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${TAVRICK_PACKAGING_DIR}/tavrick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TAVRICK_PACKAGING_DIR}/org.example.tavrick.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TAVRICK_PACKAGING_DIR}/deb/copyright ${TAVRICK_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavrick)

# udev reads rules from /usr/lib/udev/rules.d and /etc/udev/rules.d only, and takes a new
# rule for mice already plugged in only when asked. A staged install (DESTDIR, as the package
# build makes) is not where the rule will be used, so it says nothing.
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    set(rule "${CMAKE_INSTALL_PREFIX}/lib/udev/rules.d/70-tavrick.rules")
    set(note "The udev rule that lets you use the mice went to\n  ${rule}\n")
    if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
      string(APPEND note "udev does not read rules there. Copy it where udev does:\n"
                         "  sudo cp '${rule}' /etc/udev/rules.d/\n")
    endif()
    string(APPEND note "Then let udev apply it to the mice plugged in now:\n"
                       "  sudo udevadm control --reload-rules\n"
                       "  sudo udevadm trigger --subsystem-match=hidraw\n")
    message(STATUS "${note}")
  endif()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "settings for wired and wireless gaming mice")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvell Tavrick configures a family of wired and wireless (2.4 GHz receiver)
gaming mice: DPI levels and their colours, report rate, lift-off distance,
sensor and power options, button assignments, lighting, macros and four
profiles per model. It comes with tavrick-hid, a command-line tool that lists
the HID interfaces and talks to the mice, and a udev rule that gives the
logged-in user access to them.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvell Tavrick developers <tavrick@tavrick.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tavrick.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Open Sans in the program's font folder links to fonts-open-sans's files under /usr; the other
# scripts of the language files come from these system fonts through fontconfig's fallback.
# The libraries' packages are found by dpkg-shlibdeps, all but libcurl's: the program opens
# libcurl.so.4 itself on the first update transfer (update/CurlLibrary), so no link names it.
# 7.85 brought CURLOPT_PROTOCOLS_STR.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-open-sans, libcurl4 (>= 7.85.0)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei, fonts-vlgothic, fonts-kacst-one, fonts-tlwg-loma-ttf")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_INSTALL_LIBDIR}/tavrick")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${TAVRICK_PACKAGING_DIR}/deb/postinst
                                       ${TAVRICK_PACKAGING_DIR}/deb/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

if(TAVRICK_TESTS)
  add_test(NAME install_to_other_prefix
           COMMAND ${CMAKE_SOURCE_DIR}/tests/package/install_prefix_test.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
  set_tests_properties(install_to_other_prefix PROPERTIES PASS_REGULAR_EXPRESSION "PASS" TIMEOUT 120)
endif()
