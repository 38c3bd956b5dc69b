# The layer check (run by `make test`): every #include "folder/..." of a source file must
# point to its own folder or to one the layers let it use. Run with
#   cmake -DSOURCE_DIR=<tree> -P cmake/CheckLayers.cmake
# and it fails, naming every upward include.
#
#   base <- platform <- widgets <- ui <- app
#   base <- emulator (reached only by device/EmulatorBackend)
#   base, platform <- store <- device <- update <- ui
# tools/, bench/, fuzz/ and tests/ sit on top and may use anything.
set(allowed_base base)
set(allowed_platform base platform)
set(allowed_widgets base platform widgets)
set(allowed_emulator base emulator)
set(allowed_store base platform store)
set(allowed_device base platform store device emulator)
set(allowed_update base platform store device update)
set(allowed_ui base platform widgets store device update ui)
set(allowed_app base platform widgets store device update ui app)

set(failures "")
foreach(layer base platform widgets emulator store device update ui app)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${SOURCE_DIR}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*$" "\\1" target "${line}")
      if(NOT IS_DIRECTORY ${SOURCE_DIR}/${target})
        continue()
      endif()
      list(FIND allowed_${layer} ${target} ok)
      if(target STREQUAL "emulator" AND NOT layer STREQUAL "emulator" AND NOT f MATCHES "^device/EmulatorBackend\\.")
        set(ok -1)
      endif()
      if(ok EQUAL -1)
        list(APPEND failures "${f}: ${line}  (${layer} may not include ${target})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "includes against the layers:\n  ${text}")
endif()
message(STATUS "layers: no include against them")
