# One library per layer of the foundation (see ARCHITECTURE.md): the sources of the given
# folders below src/foundation, linked to the layers below it, so that a call upwards fails to
# link and a change in an upper layer rebuilds nothing below it.
function(qel_foundation_layer name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPENDS" ${ARGN})
  set(patterns)
  foreach(folder ${ARG_FOLDERS})
    list(APPEND patterns "${PROJECT_SOURCE_DIR}/src/foundation/${folder}/*.cpp"
                         "${PROJECT_SOURCE_DIR}/src/foundation/${folder}/*.h")
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
  set_property(GLOBAL APPEND PROPERTY QEL_FOUNDATION_FOLDERS ${ARG_FOLDERS})
  # Layer numbers in the order the layers are made, for the include check (CheckLayers.cmake).
  get_property(layer_count GLOBAL PROPERTY QEL_FOUNDATION_LAYER_COUNT)
  if(NOT layer_count)
    set(layer_count 0)
  endif()
  foreach(folder ${ARG_FOLDERS})
    set_property(GLOBAL APPEND PROPERTY QEL_FOUNDATION_LAYER_MAP "${folder}=${layer_count}")
  endforeach()
  math(EXPR layer_count "${layer_count} + 1")
  set_property(GLOBAL PROPERTY QEL_FOUNDATION_LAYER_COUNT ${layer_count})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# Every folder of the foundation belongs to a layer; a new folder must be given one.
function(qel_check_foundation_layers)
  get_property(assigned GLOBAL PROPERTY QEL_FOUNDATION_FOLDERS)
  file(GLOB entries RELATIVE "${PROJECT_SOURCE_DIR}/src/foundation" "${PROJECT_SOURCE_DIR}/src/foundation/*")
  foreach(entry ${entries})
    if(IS_DIRECTORY "${PROJECT_SOURCE_DIR}/src/foundation/${entry}" AND NOT entry IN_LIST assigned)
      message(FATAL_ERROR "src/foundation/${entry} belongs to no layer: add it to a qel_foundation_layer in src/CMakeLists.txt")
    endif()
  endforeach()
endfunction()

# One library per subsystem folder. Sources are picked up from the folder tree so that
# a new file needs no edit here; the forms live below ui/ in the same library.
# Headers are included by their path below src/ ("foundation/db/Database.h"), so each header
# has one spelling; only test support adds its own folder.
function(qel_subsystem_library name folder)
  cmake_parse_arguments(ARG "OWN_FOLDER_INCLUDES" "" "DEPENDS" ${ARGN})
  set(include_dirs "${PROJECT_SOURCE_DIR}/src")
  if(ARG_OWN_FOLDER_INCLUDES)
    list(APPEND include_dirs "${folder}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${folder}/*.cpp" "${folder}/*.h" "${folder}/*.c")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${include_dirs})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    # A subsystem without code yet still exists as a target others may link.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_dirs})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# One GoogleTest executable per test folder, registered with CTest one process per test suite
# (qel_add_test_groups). OWN_PROCESS names the suites whose tests need a process each.
function(qel_test_executable name folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;OWN_PROCESS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} qel_testsupport GTest::gtest GTest::gmock)
  # Where the tests find their fixture files (never through __FILE__, which a compiler cache
  # may shorten to a relative path); run from the build folder all the same.
  target_compile_definitions(${name} PRIVATE QEL_TESTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}/tests")
  qel_add_test_groups(${name} OWN_PROCESS ${ARG_OWN_PROCESS})
endfunction()

# Most of a short test's time is the start and end of its process (Qt, the Firebird engine), so
# CTest runs one process per test suite: "test_shell:MainStartup", selected by
# `ctest -R MainStartup`; a failing test is named in the suite's output. The suites in
# OWN_PROCESS run one process per test ("test_shell:SingleInstance.<test>"): their tests change
# what belongs to the whole process, such as signal handlers. The list of tests is read from the
# executable after each link (cmake/TestGroups.cmake).
function(qel_add_test_groups name)
  cmake_parse_arguments(ARG "" "" "OWN_PROCESS" ${ARGN})
  set(groups_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_groups.cmake")
  string(REPLACE ";" "," own_process "${ARG_OWN_PROCESS}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DEXECUTABLE=$<TARGET_FILE:${name}>" "-DNAME=${name}"
            "-DOUTPUT=${groups_file}" "-DWORKING_DIRECTORY=${CMAKE_BINARY_DIR}"
            "-DOWN_PROCESS=${own_process}" -P "${PROJECT_SOURCE_DIR}/cmake/TestGroups.cmake"
    VERBATIM)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE "${include_file}"
    "if(EXISTS \"${groups_file}\")\n"
    "  include(\"${groups_file}\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
