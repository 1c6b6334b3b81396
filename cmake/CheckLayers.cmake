# Checks the directions of the includes (run as a test: cmake -DSOURCE_DIR=... -DLAYERS=... -P):
# - a foundation folder includes only folders of its own layer or the layers below it
#   (LAYERS: "folder=number;..." as src/CMakeLists.txt makes them), and nothing outside the
#   foundation;
# - no subsystem includes the main window or another subsystem's windows' host.
set(failures "")
foreach(entry ${LAYERS})
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 folder)
  list(GET pair 1 number)
  set(layer_${folder} ${number})
endforeach()

file(GLOB_RECURSE files "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
foreach(file ${files})
  file(RELATIVE_PATH relative "${SOURCE_DIR}/src" "${file}")
  string(REGEX MATCH "^[^/]+" top "${relative}")
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  if(top STREQUAL "foundation")
    string(REGEX REPLACE "^foundation/([^/]+)/.*" "\\1" folder "${relative}")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" included "${line}")
      if(included MATCHES "^foundation/([^/]+)/")
        set(target_folder "${CMAKE_MATCH_1}")
        if(DEFINED layer_${folder} AND DEFINED layer_${target_folder}
           AND layer_${target_folder} GREATER layer_${folder})
          string(APPEND failures "  ${relative} includes ${included} (a layer above)\n")
        endif()
      elseif(included MATCHES "/")
        string(APPEND failures "  ${relative} includes ${included} (outside the foundation)\n")
      endif()
    endforeach()
  elseif(NOT top STREQUAL "shell" AND NOT top STREQUAL "app")
    foreach(line ${includes})
      if(line MATCHES "\"shell/(ui|mainwindow)/")
        string(APPEND failures "  ${relative}: ${line} (a subsystem reaches the program through AppContext)\n")
      endif()
    endforeach()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes against the layers:\n${failures}")
endif()
