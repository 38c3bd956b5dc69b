# One GoogleTest binary per folder under tests/. A folder with a CMakeLists.txt of its own
# (for example one that needs a display) takes care of itself.
include(GoogleTest)
# A first start follows the system locale into any shipped language, so every test runs
# under one fixed locale whatever the machine's; a test about the locale sets its own.
set(TAVRICK_TEST_LOCALE "LANG=C.UTF-8;LANGUAGE=;LC_ALL=;LC_MESSAGES=")
file(GLOB TEST_DIRS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
foreach(dir ${TEST_DIRS})
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(area ${dir} NAME)
  if(area STREQUAL "support")
    continue()
  endif()
  if(EXISTS ${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
    continue()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    continue()
  endif()
  add_executable(tests_${area} ${sources} ${CMAKE_SOURCE_DIR}/tests/lsan_suppressions.cpp)
  target_link_libraries(tests_${area} PRIVATE tavrick_test_support GTest::gtest_main GTest::gmock)
  target_compile_definitions(tests_${area} PRIVATE
    TAVRICK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TAVRICK_CMAKE_COMMAND="${CMAKE_COMMAND}")
  add_dependencies(tests_${area} tavrick_data)
  if(area STREQUAL "gui")
    # The X error test talks to an X server of its own through Xlib.
    target_link_libraries(tests_${area} PRIVATE PkgConfig::X11)
  endif()
  if(area STREQUAL "system")
    target_link_libraries(tests_${area} PRIVATE PkgConfig::GLIB)
  endif()
  gtest_discover_tests(tests_${area}
    WORKING_DIRECTORY ${TAVRICK_BIN_DIR}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${area} TIMEOUT 300 ENVIRONMENT "${TAVRICK_TEST_LOCALE}")
endforeach()

# The start-up check (`Tavrick --report`) names the pictures it found and says why the
# receiver has no device id.
add_test(NAME startup_report_explains COMMAND Tavrick --emulate --report)
set_tests_properties(startup_report_explains PROPERTIES
  ENVIRONMENT "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/startup-report-test/data;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/startup-report-test/config;XDG_STATE_HOME=${CMAKE_BINARY_DIR}/startup-report-test/state;${TAVRICK_TEST_LOCALE}"
  PASS_REGULAR_EXPRESSION "picture [^\n]*/skins/theme1/device/vela.png\\).*receiver, device id \"\", device type 0[^\n]*\n  \\(a receiver is not asked for its mouse while a wired mouse is present")

# The layer check: fails on any include against the layers (cmake/CheckLayers.cmake).
add_test(NAME layers COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
set_tests_properties(layers PROPERTIES LABELS layers)
