# px_library(NAME SOURCES ... DEPS ...)
#   A static library whose headers are reached from the repository root
#   ("platform/core/clock.h").
function(px_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  px_unity(${name})
endfunction()

# How long one test may run before CTest stops it and reports it failed, so a hang fails its
# test instead of stalling the run. A test that honestly needs longer names its own limit.
set(PX_TEST_TIMEOUT 600 CACHE STRING "Seconds a test may run before CTest fails it")

# px_tests(NAME SOURCES ... DEPS ... [TIMEOUT SECONDS])
#   One GoogleTest binary per module, registered with CTest under NAME, stopped after
#   PX_TEST_TIMEOUT seconds unless TIMEOUT gives its own limit. With PX_TESTS off (./run.sh)
#   the binary is defined but not built by default.
function(px_tests name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(PX_TESTS)
    add_executable(${name} ${ARG_SOURCES})
  else()
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  px_unity(${name})
  add_test(NAME ${name} COMMAND ${name})
  px_test_timeout(${name} "${ARG_TIMEOUT}")
endfunction()

# px_test_timeout(NAME SECONDS): the test's time limit; PX_TEST_TIMEOUT when SECONDS is empty.
function(px_test_timeout name seconds)
  if(NOT seconds)
    set(seconds ${PX_TEST_TIMEOUT})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${seconds})
endfunction()

# px_glob_sources(VAR DIR [EXCLUDE FOLDER...])
#   The .cpp files at any depth below DIR, as absolute paths, leaving out those inside a folder
#   named one of the FOLDERs (tests, fuzz...). The folder names are matched on the paths below
#   DIR only, so a checkout that itself lies in a folder of such a name (/tmp/tests/px4100)
#   keeps all its sources.
function(px_glob_sources var dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.cpp)
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER files EXCLUDE REGEX "(^|/)${folder}/")
  endforeach()
  list(TRANSFORM files PREPEND ${dir}/)
  set(${var} ${files} PARENT_SCOPE)
endfunction()
