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

# One GoogleTest executable per test folder, registered with CTest.
function(qel_test_executable name folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} qel_testsupport GTest::gtest GTest::gmock)
  # Where the tests find their fixture files (never through __FILE__, which a compiler cache
  # may shorten to a relative path); run from the build folder all the same.
  target_compile_definitions(${name} PRIVATE QEL_TESTS_SOURCE_DIR="${PROJECT_SOURCE_DIR}/tests")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
